#include "zqtest/FontFamilies.h"

#include <algorithm>
#include <cstdio>

namespace zqtest {

std::set<std::string> fontFamilies(const std::string& language) {
  std::set<std::string> families;
  const std::string command = "fc-list " + (language.empty() ? std::string(":") : ":lang=" + language) + " family";
  if (FILE* list = ::popen(command.c_str(), "r")) {
    char line[1024];
    while (std::fgets(line, sizeof line, list)) {
      std::string text(line);
      text.erase(text.find_last_not_of("\r\n") + 1);
      for (std::size_t start = 0; start <= text.size();) {
        const auto comma = std::min(text.find(',', start), text.size());
        families.insert(text.substr(start, comma - start));
        start = comma + 1;
      }
    }
    ::pclose(list);
  }
  return families;
}

}  // namespace zqtest
