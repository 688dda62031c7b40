#pragma once
// The font families this machine's fontconfig lists, for tests that judge a shown font choice.
#include <set>
#include <string>

namespace zqtest {

// Every name each listed family goes by; for one language ("zh-cn") when given, else all of them.
std::set<std::string> fontFamilies(const std::string& language = {});

}  // namespace zqtest
