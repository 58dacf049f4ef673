/*
 * Holds the main window's layout as one table of placements. Each placement gives a control's
 * rectangle on the Convert, Clone and Extract tabs, with a null rectangle where the control is
 * hidden. BuildPlacements fills the table on the first call to SkinPlacements, and SkinRect and
 * SkinAnyRect look controls up in it by id. The format helpers map format indexes 0..6 to radio
 * ids, label ids and names, and back again. SkinPanels gives the framed panels that each tab's
 * background draws around these rectangles.
 */
#include "ui/skin/SkinLayout.h"

#include <algorithm>

namespace skin {

namespace {

// Every per-format table below has this many entries. The format index is the position in
// kRadioIds, in kFormatNames and in the label ids counted from id::LabelAvi.
constexpr int kFormatCount = 7;
// A table is needed because the radio ids do not run in one sequence (RadioSvcd is 1042, after
// RadioVcd at 1007), whereas the label ids do.
const int kRadioIds[kFormatCount] = {id::RadioAvi, id::RadioMpeg, id::RadioWmv, id::RadioRm,
                                     id::RadioDvd, id::RadioVcd,  id::RadioSvcd};
const char* const kFormatNames[kFormatCount] = {"AVI", "MPEG", "WMV", "RM", "DVD", "VCD", "SVCD"};

// The output-format row: radio buttons and their names across the panel's width.
constexpr int kRadioSize = 18;
constexpr int kRadioGap = 4;
// Matches the width of the Convert file list (x 26 to 432). The format row is spread across this
// span.
constexpr int kFormatRowWidth = 406;

// Frequently shared rectangles.
const QRect kActionRect(626, 496, 120, 50);
// A default-constructed QRect, which is null. A placement holding it is hidden on that tab.
const QRect kNone;

// Places the control at the same rectangle on all three tabs.
SkinPlacement Everywhere(int control, const QRect& r) {
    return {control, {r, r, r}};
}
// Places the control on one tab only and hides it on the other two. The tab must be
// 0..kTabCount-1, because std::array's operator[] does not check the index.
SkinPlacement Only(int control, int tab, const QRect& r) {
    SkinPlacement p{control, {kNone, kNone, kNone}};
    p.rects[tab] = r;
    return p;
}

// The order of push_back is the order of SkinPlacements. SkinRect returns the first entry with a
// matching id, so each control should appear once.
std::vector<SkinPlacement> BuildPlacements() {
    std::vector<SkinPlacement> v;
    // Top band.
    v.push_back(Everywhere(id::TabConvert, QRect(18, 58, 136, 42)));
    v.push_back(Everywhere(id::TabClone, QRect(158, 58, 136, 42)));
    v.push_back(Everywhere(id::TabExtract, QRect(298, 58, 136, 42)));
    v.push_back(Everywhere(id::Help, QRect(646, 62, 96, 30)));
    v.push_back(Everywhere(id::Minimize, QRect(696, 10, 26, 22)));
    v.push_back(Everywhere(id::Close, QRect(724, 10, 26, 22)));

    // Convert: source files.
    v.push_back(Only(id::FilesList, TabConvert, QRect(26, 144, 406, 126)));
    v.push_back(Only(id::DiscFitLabel, TabConvert, QRect(26, 273, 406, 20)));
    v.push_back(Only(id::AddFile, TabConvert, QRect(26, 300, 124, 30)));
    v.push_back(Only(id::RemoveFile, TabConvert, QRect(158, 300, 124, 30)));

    // Output formats: all seven on Convert, the first four on Extract. Each name gets the
    // width it needs (11 px bold, with a little to spare), and the room left over goes
    // evenly between the groups, so no name runs up to the next button.
    const int labelWidths[kFormatCount] = {25, 38, 35, 23, 30, 29, 37};
    // Example: the label widths add up to 217 and each group adds 18 + 4, so used = 217 + 7 * 22 =
    // 371. The spacing is then (406 - 371) / 6 = 5 in integer division.
    int used = 0;
    for (int w : labelWidths)
        used += kRadioSize + kRadioGap + w;
    const int spacing = (kFormatRowWidth - used) / (kFormatCount - 1);
    // Traced with spacing 5, the AVI radio sits at x 26 with its label at 48. The groups then
    // start at 78, 143, 205, 255, 312 and 368, and the last label ends at 427. That is inside the
    // 432 edge, because the remainder of the division goes unused.
    for (int f = 0, x = 26; f < kFormatCount; ++f) {
        const int labelX = x + kRadioSize + kRadioGap;
        // Each radio and label starts as visible on Convert only. Radios and labels share one row
        // (y 384 on Convert).
        SkinPlacement radio{kRadioIds[f], {QRect(x, 384, kRadioSize, kRadioSize), kNone, kNone}};
        SkinPlacement label{id::LabelAvi + f, {QRect(labelX, 384, labelWidths[f], 18), kNone, kNone}};
        // Formats 0..3 (AVI to RM) also appear on Extract, at the same x positions but on row y
        // 336.
        if (f < 4) {
            radio.rects[TabExtract] = QRect(x, 336, kRadioSize, kRadioSize);
            label.rects[TabExtract] = QRect(labelX, 336, labelWidths[f], 18);
        }
        v.push_back(radio);
        v.push_back(label);
        x = labelX + labelWidths[f] + spacing;
    }
    v.push_back(Only(id::QualitySlider, TabConvert, QRect(86, 414, 196, 26)));
    v.push_back(Only(id::Settings, TabConvert, QRect(304, 412, 128, 30)));
    // One folder button serves two tabs. On Convert and on Extract it sits level with that tab's
    // folder label (y 445 with 450, and y 371 with 376). It is hidden on Clone.
    v.push_back({id::SelectFolder, {QRect(304, 445, 128, 30), kNone, QRect(304, 371, 128, 30)}});
    v.push_back(Only(id::ConvertFolderLabel, TabConvert, QRect(88, 450, 204, 20)));
    v.push_back(Only(id::ExtractFolderLabel, TabExtract, QRect(88, 376, 204, 20)));

    // Clone: source and target drives.
    v.push_back(Only(id::CloneSourceDrives, TabClone, QRect(26, 142, 406, 84)));
    // Each list has two drive labels stacked under it, at 10 and 32 px below the list.
    v.push_back(Only(id::DriveLabel959, TabClone, QRect(26, 236, 406, 18)));
    v.push_back(Only(id::DriveLabel960, TabClone, QRect(26, 258, 406, 18)));
    v.push_back(Only(id::CloneTargetDrives, TabClone, QRect(26, 328, 406, 84)));
    v.push_back(Only(id::DriveLabel961, TabClone, QRect(26, 422, 406, 18)));
    v.push_back(Only(id::DriveLabel962, TabClone, QRect(26, 444, 406, 18)));

    // Extract: source drive and, under it, the choice of its title (the drive labels of this
    // tab stay hidden: the list's rows say what they would).
    v.push_back(Only(id::ExtractSourceDrives, TabExtract, QRect(26, 142, 406, 84)));
    v.push_back(Only(id::ExtractTitleChoice, TabExtract, QRect(88, 240, 344, 30)));

    // Preview panel: the picture on Convert, the player controls on every tab.
    v.push_back(Only(id::PreviewFrame, TabConvert, QRect(468, 140, 266, 190)));
    v.push_back(Everywhere(id::PreviewSlider, QRect(468, 338, 266, 22)));
    v.push_back(Everywhere(id::Play, QRect(468, 364, 34, 28)));
    v.push_back(Everywhere(id::PreviewStop, QRect(508, 364, 34, 28)));
    v.push_back(Only(id::InfoCodec, TabConvert, QRect(468, 414, 130, 18)));
    v.push_back(Only(id::InfoFrameRate, TabConvert, QRect(604, 414, 130, 18)));
    v.push_back(Only(id::InfoDuration, TabConvert, QRect(468, 448, 130, 18)));
    v.push_back(Only(id::InfoAudioBitrate, TabConvert, QRect(604, 448, 130, 18)));

    // Bottom bar.
    v.push_back(Everywhere(id::Progress, QRect(14, 502, 600, 18)));
    v.push_back(Everywhere(id::Status, QRect(14, 526, 600, 20)));
    // Each tab's action button shares kActionRect with Stop, which is placed on every tab.
    v.push_back(Only(id::Convert, TabConvert, kActionRect));
    v.push_back(Only(id::Clone, TabClone, kActionRect));
    v.push_back(Only(id::Extract, TabExtract, kActionRect));
    v.push_back(Everywhere(id::Stop, kActionRect));
    return v;
}

} // namespace

// Returns -1 for an index outside 0..6.
int FormatRadioId(int format) {
    return format >= 0 && format < kFormatCount ? kRadioIds[format] : -1;
}
// Label ids are consecutive from LabelAvi. For example, format 4 (DVD) gives 1070. Out-of-range
// indexes give -1.
int FormatLabelId(int format) {
    return format >= 0 && format < kFormatCount ? id::LabelAvi + format : -1;
}
// Returns an empty QString for an index outside 0..6.
QString FormatName(int format) {
    return format >= 0 && format < kFormatCount ? QString::fromLatin1(kFormatNames[format]) : QString();
}

// Checks each format's radio id and label id in turn. A control that is neither gives -1. For
// example, 1042 (RadioSvcd) gives 6, and 1068 gives 2.
int FormatOfControl(int control) {
    for (int f = 0; f < kFormatCount; ++f)
        if (kRadioIds[f] == control || id::LabelAvi + f == control)
            return f;
    return -1;
}

// A function-local static, built by BuildPlacements on the first call. Later calls return a
// reference to that same vector.
const std::vector<SkinPlacement>& SkinPlacements() {
    static const std::vector<SkinPlacement> placements = BuildPlacements();
    return placements;
}

// Returns a null rectangle for a tab outside 0..2 or an id missing from the table. Otherwise it
// does a linear search and returns the first matching entry's rectangle for that tab, which may
// itself be null.
QRect SkinRect(int control, int tab) {
    if (tab < 0 || tab >= kTabCount)
        return {};
    const auto& all = SkinPlacements();
    const auto it =
        std::find_if(all.begin(), all.end(), [&](const SkinPlacement& p) { return p.id == control; });
    return it == all.end() ? QRect() : it->rects[tab];
}

// Tries the tabs in order 0, 1, 2 and returns the first non-null rectangle. For example,
// ExtractFolderLabel is only on Extract, so this gives (88, 376, 204, 20).
QRect SkinAnyRect(int control) {
    for (int tab = 0; tab < kTabCount; ++tab)
        if (const QRect r = SkinRect(control, tab); !r.isNull())
            return r;
    return {};
}

// Each known tab gets two panels on the left plus the shared Preview panel. Any other tab value
// gives an empty list.
std::vector<SkinPanel> SkinPanels(int tab) {
    const SkinPanel preview{QRect(456, 112, 290, 372), QStringLiteral("Preview"), SkinGlyph::Play};
    switch (tab) {
    case TabConvert:
        // The panels enclose their controls. For example, Source Files (x 14..444, y 112..340)
        // contains the file list at y 144..270 and the Add/Remove buttons at y 300..330.
        return {{QRect(14, 112, 430, 228), QStringLiteral("Source Files"), SkinGlyph::Film},
                {QRect(14, 350, 430, 134), QStringLiteral("Output"), SkinGlyph::Gear},
                preview};
    case TabClone:
        return {{QRect(14, 112, 430, 176), QStringLiteral("Source DVD"), SkinGlyph::Disc},
                {QRect(14, 298, 430, 186), QStringLiteral("Target Drive (blank DVD)"), SkinGlyph::Disc},
                preview};
    case TabExtract:
        return {{QRect(14, 112, 430, 176), QStringLiteral("Source DVD"), SkinGlyph::Disc},
                {QRect(14, 298, 430, 186), QStringLiteral("Output"), SkinGlyph::Gear},
                preview};
    default:
        return {};
    }
}

} // namespace skin
