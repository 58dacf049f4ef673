#pragma once
// Geometry of the skinned main window: the window size, the height of the top band,
// the control numbers and where each control sits on each of the three tabs. The
// background pictures draw their panels around these rectangles, so the controls and
// the art always line up.
#include "ui/skin/SkinGlyphs.h"

#include <QRect>
#include <QString>

#include <array>
#include <vector>

namespace skin {

constexpr int kWindowWidth = 760;
constexpr int kWindowHeight = 560;
// The top band (title and tab selectors); the window is dragged by it.
constexpr int kBandHeight = 100;
constexpr int kTabCount = 3;

enum Tab { TabConvert = 0, TabClone = 1, TabExtract = 2 };

// Control numbers of the main window.
namespace id {
constexpr int CloneSourceDrives = 950;
constexpr int ExtractSourceDrives = 951;
constexpr int CloneTargetDrives = 952;
constexpr int DriveLabel959 = 959;
constexpr int DriveLabel960 = 960;
constexpr int DriveLabel961 = 961;
constexpr int DriveLabel962 = 962;
constexpr int DriveLabel963 = 963;
constexpr int Extract = 965;
constexpr int DriveLabel966 = 966;
constexpr int DriveLabel967 = 967;
constexpr int DriveLabel968 = 968;
constexpr int ExtractFolderLabel = 970;
constexpr int AddFile = 1001;
constexpr int RadioAvi = 1002;
constexpr int RadioMpeg = 1003;
constexpr int RadioWmv = 1004;
constexpr int RadioRm = 1005;
constexpr int RadioDvd = 1006;
constexpr int RadioVcd = 1007;
constexpr int Convert = 1008;
constexpr int Help = 1009;
constexpr int Progress = 1010;
constexpr int Settings = 1011;
constexpr int Stop = 1013;
constexpr int QualitySlider = 1014;
constexpr int Advanced = 1015;
constexpr int Clone = 1017;
constexpr int PreviewStop = 1023;
constexpr int InfoCodec = 1026;
constexpr int InfoAudioBitrate = 1027;
constexpr int InfoFrameRate = 1028;
constexpr int InfoDuration = 1029;
constexpr int HiddenLabel1030 = 1030;
constexpr int Status = 1035;
constexpr int PreviewSlider = 1039;
constexpr int Play = 1040;
constexpr int RadioSvcd = 1042;
constexpr int FilesList = 1048;
constexpr int RemoveFile = 1049;
constexpr int SelectFolder = 1054;
constexpr int ConvertFolderLabel = 1055;
constexpr int TabConvert = 1063;
constexpr int TabClone = 1064;
constexpr int TabExtract = 1065;
constexpr int LabelAvi = 1066; // format labels 1066..1072 in format order
constexpr int LabelSvcd = 1072;
constexpr int Close = 1073;
constexpr int Minimize = 1074;
constexpr int PreviewFrame = 1076;
// Controls of this window's own (no number in the original resources).
constexpr int DiscFitLabel = 1500; // under the Convert list: playing time and how it fits the disc
constexpr int ExtractTitleChoice = 1501; // under the Extract list: the title set Extract takes
} // namespace id

// The radio button and the label of output format 0..6 (AVI, MPEG, WMV, RM, DVD, VCD, SVCD).
int FormatRadioId(int format);
int FormatLabelId(int format);
QString FormatName(int format);
// The output format of a radio button or format label; -1 for any other control.
int FormatOfControl(int id);

// One control's rectangle on each tab; a null rectangle means "hidden on that tab".
struct SkinPlacement {
    int id;
    std::array<QRect, kTabCount> rects;
};

// Every placed control of the main window, in creation (and tab) order.
const std::vector<SkinPlacement>& SkinPlacements();
// The control's rectangle on the tab; a null rectangle when it is hidden there or unknown.
QRect SkinRect(int id, int tab);
// The first non-null rectangle of the control on any tab (its size on every tab).
QRect SkinAnyRect(int id);

// A framed panel of a tab's background with its heading.
struct SkinPanel {
    QRect rect;
    QString title;
    SkinGlyph glyph;
};
std::vector<SkinPanel> SkinPanels(int tab);

} // namespace skin
