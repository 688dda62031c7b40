// Test fixture that loads libOrvane.so from the module directory the way a host does.
#pragma once
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "orvane/OrvaneModule.h"

class OrvaneModuleHost : public ::testing::Test {
protected:
    static std::string modulePath()
    {
        const char* dir = std::getenv("ZQ_MODULE_DIR");
        return std::string(dir ? dir : ZQ_MODULE_DIR) + "/" + ORVANE_MODULE_FILE;
    }

    void SetUp() override
    {
        m_handle = dlopen(modulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_handle, nullptr) << dlerror();
        create = reinterpret_cast<InnerCreateOrvaneFn>(dlsym(m_handle, "InnerCreateOrvane"));
        setLog = reinterpret_cast<SetLogFunctionFn>(dlsym(m_handle, "SetLogFunction"));
        siuStart = static_cast<const intptr_t*>(dlsym(m_handle, "g_siu_start"));
        siuEnd = static_cast<const intptr_t*>(dlsym(m_handle, "g_siu_end"));
        ASSERT_NE(create, nullptr);
        ASSERT_NE(setLog, nullptr);
        ASSERT_NE(siuStart, nullptr);
        ASSERT_NE(siuEnd, nullptr);
        setLog(&OrvaneModuleHost::collectLog, this);
    }

    void TearDown() override
    {
        if (setLog)
            setLog(nullptr, nullptr);
        // Kept loaded: frames of a test may still be alive in the module's code.
    }

    const SiuFactory* findFactory(const char* className) const
    {
        for (const intptr_t* slot = siuStart + 1; slot < siuEnd; ++slot) {
            auto* record = reinterpret_cast<const SiuFactory*>(*slot);
            if (record && std::string(record->className) == className)
                return record;
        }
        return nullptr;
    }

    template <class I>
    I* createObject(const char* className, const char* interfaceName, void* outer = nullptr)
    {
        const SiuFactory* factory = findFactory(className);
        if (!factory)
            return nullptr;
        void* out = nullptr;
        factory->createObject(outer, interfaceName, &out);
        return static_cast<I*>(out);
    }

    std::vector<std::string> logLines()
    {
        std::lock_guard<std::mutex> guard(m_logMutex);
        return m_log;
    }
    void clearLog()
    {
        std::lock_guard<std::mutex> guard(m_logMutex);
        m_log.clear();
    }
    bool logContains(const std::string& text)
    {
        for (const std::string& line : logLines())
            if (line == text)
                return true;
        return false;
    }

    // The loaded module, for entry points beyond the decoder's.
    void* handle() const { return m_handle; }

    // Puts the collecting log function back after a test switched it off.
    void collectLogAgain() { setLog(&OrvaneModuleHost::collectLog, this); }

    InnerCreateOrvaneFn create = nullptr;
    SetLogFunctionFn setLog = nullptr;
    const intptr_t* siuStart = nullptr;
    const intptr_t* siuEnd = nullptr;

private:
    static void collectLog(const char* text, void* user)
    {
        auto* self = static_cast<OrvaneModuleHost*>(user);
        std::lock_guard<std::mutex> guard(self->m_logMutex);
        self->m_log.emplace_back(text);
    }

    void* m_handle = nullptr;
    std::mutex m_logMutex;
    std::vector<std::string> m_log;
};
