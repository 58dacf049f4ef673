/*
 * Drives libdvdnav the way a set-top player does. The constructor opens the disc and the
 * destructor closes it. Run reads one block at a time, skipping stills and waits, until a menu
 * with buttons or a new title is on screen, or until kBlockLimit blocks have passed. The button
 * methods act on the current nav PCI, so they only work once RunToMenu has stopped in a menu.
 * Every failure leaves its text in m_error for Error(). SpuPacketsAt seeks by time and parses raw
 * MPEG-2 packs to collect subpicture presentation times.
 */
#include "DvdNavigator.h"

#include <QFile>

#include <dvdnav/dvdnav.h>

#include <cstdint>

namespace {

// Blocks read before giving up on reaching what was asked for; a still menu loops on the
// same cell, so this bounds the wait on a disc that never gets there.
constexpr int kBlockLimit = 200000;

} // namespace

DvdNavigator::DvdNavigator(const QString& discPath) {
    dvdnav_t* nav = nullptr;
    // A handle left behind by a failed open is closed here. m_nav then stays null, so every other
    // method returns its empty value (0, -1, false or an empty list).
    if (dvdnav_open(&nav, QFile::encodeName(discPath).constData()) != DVDNAV_STATUS_OK) {
        m_error = QStringLiteral("cannot open %1").arg(discPath);
        if (nav)
            dvdnav_close(nav);
        return;
    }
    dvdnav_set_readahead_flag(nav, 0);
    dvdnav_set_PGC_positioning_flag(nav, 1);
    m_nav = nav;
}

DvdNavigator::~DvdNavigator() {
    if (m_nav)
        dvdnav_close(m_nav);
}

bool DvdNavigator::InMenuWithButtons() const {
    return ButtonCount() > 0;
}

int DvdNavigator::ButtonCount() const {
    // Buttons are counted only in the VMG or VTS menu domains; while a title plays the count is 0,
    // whatever the PCI holds.
    if (!m_nav || !(dvdnav_is_domain_vmgm(m_nav) || dvdnav_is_domain_vtsm(m_nav)))
        return 0;
    const pci_t* pci = dvdnav_get_current_nav_pci(m_nav);
    return pci ? pci->hli.hl_gi.btn_ns : 0;
}

int DvdNavigator::CurrentButton() const {
    int32_t button = 0;
    if (m_nav)
        dvdnav_get_current_highlight(m_nav, &button);
    return button;
}

// With Stop::Menu, the run ends at the first nav packet or still that shows buttons. With
// Stop::Title, it ends at the first data block in the title domain whose title differs from
// otherTitle. For example, Run(Title, 2) reads past the rest of title 2 until title 3 starts, a
// stop event arrives or the limit is reached.
bool DvdNavigator::Run(Stop stop, int otherTitle) {
    if (!m_nav)
        return false;
    uint8_t block[DVD_VIDEO_LB_LEN];
    for (int i = 0; i < kBlockLimit; ++i) {
        int32_t event = 0, length = 0;
        if (dvdnav_get_next_block(m_nav, block, &event, &length) != DVDNAV_STATUS_OK) {
            m_error = QString::fromUtf8(dvdnav_err_to_string(m_nav));
            return false;
        }
        switch (event) {
        case DVDNAV_NAV_PACKET:
            // Nav packets carry the PCI that holds the button count, so the menu check happens
            // here.
            if (stop == Stop::Menu && InMenuWithButtons())
                return true;
            break;
        case DVDNAV_BLOCK_OK:
            if (stop == Stop::Title && dvdnav_is_domain_vts(m_nav)) {
                int32_t title = 0, part = 0;
                // Title 0 is never reported, so RunToTitle's 0 can only mean that no title came.
                if (dvdnav_current_title_info(m_nav, &title, &part) == DVDNAV_STATUS_OK && title > 0 &&
                    title != otherTitle) {
                    m_title = title;
                    return true;
                }
            }
            break;
        case DVDNAV_STILL_FRAME: {
            // libdvdnav writes the still event into the block buffer itself.
            const auto* still = reinterpret_cast<const dvdnav_still_event_t*>(block);
            if (stop == Stop::Menu && InMenuWithButtons())
                return true;
            // An endless still (length 0xff) outside the title domain waits for a viewer. A Title
            // run fails here, because skipping it would only loop.
            if (still->length == 0xff && stop == Stop::Title && !dvdnav_is_domain_vts(m_nav)) {
                m_error = QStringLiteral("stopped on a still menu instead of playing a title");
                return false;
            }
            // Any other still is skipped, so reading goes on at once instead of waiting out its
            // time.
            dvdnav_still_skip(m_nav);
            break;
        }
        case DVDNAV_WAIT:
            // The wait has to be released, otherwise the next call keeps returning the wait event.
            dvdnav_wait_skip(m_nav);
            break;
        case DVDNAV_STOP:
            m_error = QStringLiteral("playback stopped");
            return false;
        default:
            break;
        }
    }
    m_error = QStringLiteral("gave up after %1 blocks").arg(kBlockLimit);
    return false;
}

bool DvdNavigator::RunToMenu() {
    return Run(Stop::Menu);
}

int DvdNavigator::RunToTitle(int other) {
    // Cleared so that a value from an earlier run is never kept.
    m_title = 0;
    return Run(Stop::Title, other) ? m_title : 0;
}

bool DvdNavigator::SelectButton(int button) {
    pci_t* pci = m_nav ? dvdnav_get_current_nav_pci(m_nav) : nullptr;
    if (!pci || dvdnav_button_select(m_nav, pci, button) != DVDNAV_STATUS_OK) {
        // Without a handle, the error from the failed open is kept.
        m_error = m_nav ? QString::fromUtf8(dvdnav_err_to_string(m_nav)) : m_error;
        return false;
    }
    return true;
}

bool DvdNavigator::Press(Key key) {
    pci_t* pci = m_nav ? dvdnav_get_current_nav_pci(m_nav) : nullptr;
    if (!pci)
        return false;
    // Starts as an error, so a key the switch does not handle returns false.
    dvdnav_status_t s = DVDNAV_STATUS_ERR;
    switch (key) {
    case Key::Up: s = dvdnav_upper_button_select(m_nav, pci); break;
    case Key::Down: s = dvdnav_lower_button_select(m_nav, pci); break;
    case Key::Left: s = dvdnav_left_button_select(m_nav, pci); break;
    case Key::Right: s = dvdnav_right_button_select(m_nav, pci); break;
    }
    if (s != DVDNAV_STATUS_OK)
        m_error = QString::fromUtf8(dvdnav_err_to_string(m_nav));
    return s == DVDNAV_STATUS_OK;
}

bool DvdNavigator::Activate() {
    pci_t* pci = m_nav ? dvdnav_get_current_nav_pci(m_nav) : nullptr;
    if (!pci || dvdnav_button_activate(m_nav, pci) != DVDNAV_STATUS_OK) {
        m_error = m_nav ? QString::fromUtf8(dvdnav_err_to_string(m_nav)) : m_error;
        return false;
    }
    return true;
}

bool DvdNavigator::PressMenuKey(MenuKey key) {
    if (!m_nav)
        return false;
    if (dvdnav_menu_call(m_nav, key == MenuKey::Root ? DVD_MENU_Root : DVD_MENU_Title) != DVDNAV_STATUS_OK) {
        m_error = QString::fromUtf8(dvdnav_err_to_string(m_nav));
        return false;
    }
    return true;
}

int DvdNavigator::TitleCount() {
    int32_t titles = 0;
    if (m_nav)
        dvdnav_get_number_of_titles(m_nav, &titles);
    return titles;
}

int DvdNavigator::ChapterCount(int title) {
    int32_t parts = 0;
    if (m_nav)
        dvdnav_get_number_of_parts(m_nav, title, &parts);
    return parts;
}

int DvdNavigator::VideoAspect() {
    return m_nav ? dvdnav_get_video_aspect(m_nav) : -1;
}

namespace {

QString LangText(uint16_t code) {
    if (code == 0xffff || code == 0)
        return {};
    // Two ASCII letters are packed high byte first: 0x656e becomes "en". 0 and 0xffff give "".
    return QString(QChar(char(code >> 8))) + QChar(char(code & 0xff));
}

} // namespace

QStringList DvdNavigator::AudioLanguages() {
    QStringList out;
    // Each physical stream that maps to a logical number (>= 0) counts. Its language is asked for
    // with the number of streams found so far as the logical index.
    for (uint8_t physical = 0; m_nav && physical < 8; ++physical)
        if (dvdnav_get_audio_logical_stream(m_nav, physical) >= 0)
            out << LangText(dvdnav_audio_stream_to_lang(m_nav, uint8_t(out.size())));
    return out;
}

QStringList DvdNavigator::SpuLanguages() {
    QStringList out;
    // Same scan as for audio, over the 32 possible subpicture streams.
    for (uint8_t physical = 0; m_nav && physical < 32; ++physical)
        if (dvdnav_get_spu_logical_stream(m_nav, physical) >= 0)
            out << LangText(dvdnav_spu_stream_to_lang(m_nav, uint8_t(out.size())));
    return out;
}

int DvdNavigator::ActiveSpuStream() {
    return m_nav ? dvdnav_get_active_spu_stream(m_nav) : -1;
}

QList<double> DvdNavigator::SpuPacketsAt(double seconds, double span, int stream) {
    QList<double> found;
    // Times use the 90 kHz clock: 2.5 s becomes 225000.
    if (!m_nav || dvdnav_time_search(m_nav, uint64_t(seconds * 90000)) != DVDNAV_STATUS_OK) {
        m_error = m_nav ? QString::fromUtf8(dvdnav_err_to_string(m_nav)) : QStringLiteral("no disc");
        return found;
    }
    uint8_t block[DVD_VIDEO_LB_LEN];
    for (int i = 0; i < kBlockLimit; ++i) {
        int32_t event = 0, length = 0;
        if (dvdnav_get_next_block(m_nav, block, &event, &length) != DVDNAV_STATUS_OK || event == DVDNAV_STOP)
            break;
        if (event == DVDNAV_STILL_FRAME)
            dvdnav_still_skip(m_nav);
        if (event == DVDNAV_WAIT)
            dvdnav_wait_skip(m_nav);
        if (event != DVDNAV_BLOCK_OK)
            continue;
        // Reading stops once the clock passes seconds + span.
        if (dvdnav_get_current_time(m_nav) > int64_t((seconds + span) * 90000))
            break;
        // A pack: its 14-byte header (and stuffing), then one packet; a subpicture is private
        // stream 1 with the sub-stream 0x20 + n after the packet header.
        const int stuffing = block[13] & 7;
        // The low three bits of pack byte 13 count the stuffing bytes that follow the 14-byte
        // header.
        const uint8_t* pes = block + 14 + stuffing;
        // Start code 00 00 01 BD marks private stream 1; any other packet is skipped.
        if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1 || pes[3] != 0xbd)
            continue;
        // pes[8] is the length of the PES header data. The sub-stream id comes right after it, so
        // stream 1 must read 0x21.
        const int headerLength = pes[8];
        if (pes[9 + headerLength] != 0x20 + stream)
            continue;
        if ((pes[7] & 0x80) == 0) // no presentation time: the rest of an earlier packet
            continue;
        const uint8_t* p = pes + 9;
        // The 33-bit PTS is spread over five bytes with marker bits, which the masks and shifts
        // drop. A PTS of 450000 gives 5.0 s.
        const int64_t pts = (int64_t(p[0] & 0x0e) << 29) | (int64_t(p[1]) << 22) | (int64_t(p[2] & 0xfe) << 14) |
                            (int64_t(p[3]) << 7) | (p[4] >> 1);
        found << double(pts) / 90000.0;
    }
    return found;
}
