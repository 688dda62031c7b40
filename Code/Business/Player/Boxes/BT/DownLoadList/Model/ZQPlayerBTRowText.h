#pragma once
// What the task rows, the magnet rows and the download dialog show and decide, as plain
// computations over the task records, so the views only lay the results out.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Business/Player/Boxes/BT/ZQPlayerBTTaskItem.h"

namespace ZQPlayerBTRowText {

// Sums over the files whose isSelect is true.
struct SelectedSums {
  std::int64_t downloadSize = 0;
  std::int64_t fileSize = 0;
  std::size_t count = 0;
};
SelectedSums selectedSums(const ZQPlayerBTTaskItemPtr& task);
// Every selected file is complete: the sums are equal and not zero.
bool selectedFilesComplete(const ZQPlayerBTTaskItemPtr& task);

// Image of the state button: "play", "pause", "folder", "reload", or empty without a task.
std::string stateImage(const ZQPlayerBTTaskItemPtr& task);

// What a click on the state button does.
enum class StateAction { none, resume, pause, reveal, restart };
StateAction stateAction(const ZQPlayerBTTaskItemPtr& task);

// "12.0MB/40.0MB": the task's own downloaded size over the selected total.
std::string sizeText(const ZQPlayerBTTaskItemPtr& task);
// Whole seconds left at the present speed; 0 without speed or task.
std::int64_t remainingSeconds(const ZQPlayerBTTaskItemPtr& task);
// "--:--" for 0, ">24h" from 48 hours on, a clock text otherwise (a negative value counts as none).
std::string remainingText(std::int64_t seconds);
// Fraction of the progress bar in [0, 1].
double progressRatio(const ZQPlayerBTTaskItemPtr& task);
// "1.0MB/s", and "(+512KB/s)" or empty; a paused or finished task shows no speed.
std::string speedText(const ZQPlayerBTTaskItemPtr& task);
std::string accelerateText(const ZQPlayerBTTaskItemPtr& task);
// Whole percent of one file; a file of size 0 is 100 % once finished (it always is) and
// otherwise 0 % (a downloaded size over an empty file).
std::string filePercentText(const ZQPlayerBTTaskFileInfo& file);

// The selected files of the task in file-list order.
std::vector<ZQPlayerBTTaskFileInfoPtr> selectedFiles(const ZQPlayerBTTaskItemPtr& task);
// Whether the file can be played from the task list (not a subtitle, torrent or picture).
bool playableFromList(const std::string& fileName);

// The restart check: enough was downloaded, yet none of the task's named files is on disk.
bool downloadedFilesMissing(const ZQPlayerBTTaskItemPtr& task);
// The path revealed in the file manager: save folder, "/", task name.
std::string revealPath(const ZQPlayerBTTaskItemPtr& task);

// Download dialog: whether the enabled button pair shows.
bool downloadEnabled(const std::optional<std::string>& key, bool selectPathStyle, const std::string& folder,
                     bool anySelected);
// Whether the select-all state is on: every row ticked (true for no rows).
bool allSelected(const std::vector<bool>& ticks);
// The ticks after the select-all button.
std::vector<bool> toggleAll(const std::vector<bool>& ticks);

}  // namespace ZQPlayerBTRowText
