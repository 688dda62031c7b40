#pragma once
// The audio tab of the media-settings panel: a delay slider of plus or minus five seconds, the
// channel choice (default, left, right) and the track list. It marks no track itself: the one
// shown as current is the one the engine reported.
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QWidget>

#include "Corvex/CXTypes.h"

class QComboBox;
class QLabel;
class QSlider;
class ZQPlayerBoxManager;
class ZQSegmentedView;

// Adopted by the audio-track box: each request goes to the window's engines.
class ZQPlayerAudioTrackMediaSettingViewDelegate {
 public:
  virtual ~ZQPlayerAudioTrackMediaSettingViewDelegate() = default;
  virtual void selectTrack(const Corvex::CXAudioTrack& track) = 0;
  virtual void setAudioDelay(int32_t ms) = 0;
  virtual void setAudioChannelLayout(int32_t layout) = 0;
};

class ZQPlayerAudioTrackMediaSettingView : public QWidget {
  Q_OBJECT
 public:
  explicit ZQPlayerAudioTrackMediaSettingView(const std::shared_ptr<ZQPlayerBoxManager>& boxManager);
  ~ZQPlayerAudioTrackMediaSettingView() override;

  std::weak_ptr<ZQPlayerAudioTrackMediaSettingViewDelegate> delegate;
  std::weak_ptr<ZQPlayerBoxManager> boxManager;
  std::vector<Corvex::CXAudioTrack> tracks;
  std::optional<Corvex::CXAudioTrack> selectedTrack;

  // The layout value sent for a channel segment (none selected: both channels).
  static int32_t channelLayoutForSegment(std::optional<int> index);
  // The delay a slider position stands for: whole tenths of a second.
  static double secondsForSliderValue(double value);
  // The caption: the localised format filled with the seconds.
  static QString delayCaption(double seconds);

  // Shows the delay; with notify it is sent (in whole milliseconds), without it the slider moves.
  void updateDelay(bool notify, double seconds);
  // The combo's list from tracks, with the selected track's entries chosen.
  void reloadTracks();

  void ondelaySliderActionWithSender(QSlider* sender);
  void onChannelSegementActionWithSender(ZQSegmentedView* sender);
  // A track picked in the combo: sent unless it is the current one.
  void comboBoxSelectionDidChange(int index);

  QLabel* delayLbl() const { return delayLbl_; }
  QSlider* delaySlider() const { return delaySlider_; }
  QComboBox* trackComboBox() const { return trackComboBox_; }
  ZQSegmentedView* channelSegment() const { return channelSegment_; }

 protected:
  void hideEvent(QHideEvent*) override;
  void changeEvent(QEvent*) override;

 private:
  QLabel* makeLabel(const QString& text);

  QLabel* delayLbl_ = nullptr;
  QSlider* delaySlider_ = nullptr;
  QComboBox* trackComboBox_ = nullptr;
  ZQSegmentedView* channelSegment_ = nullptr;
};
