// The plug-in host's engine hand-over: plug-ins drive the engine given last.
#pragma once
#include <memory>

namespace Corvex {

class AppleCorvex;

class AppleTamsel {
public:
    void setCorvex(const std::shared_ptr<AppleCorvex>& corvex) { m_corvex = corvex; }
    std::shared_ptr<AppleCorvex> corvex() const { return m_corvex.lock(); }

private:
    std::weak_ptr<AppleCorvex> m_corvex;
};

}  // namespace Corvex
