#pragma once
// A DVD player for tests over libdvdnav: it plays a disc image or a folder holding VIDEO_TS
// the way a set-top player does (first-play program, menus, buttons, the remote's keys) and
// reports what a viewer would see. Not thread safe; one navigator per disc.
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

struct dvdnav_s;

class DvdNavigator {
public:
    enum class Key { Up, Down, Left, Right };
    enum class MenuKey { Root, Title };

    explicit DvdNavigator(const QString& discPath);
    ~DvdNavigator();
    DvdNavigator(const DvdNavigator&) = delete;
    DvdNavigator& operator=(const DvdNavigator&) = delete;

    bool IsOpen() const { return m_nav != nullptr; }
    // The last failure: libdvdnav's own text, or what the navigator expected and missed.
    QString Error() const { return m_error; }

    // Plays until a menu with buttons is on the screen; false when playback ends or goes on
    // elsewhere for too long.
    bool RunToMenu();
    int ButtonCount() const; // of the menu on screen; 0 outside a menu
    int CurrentButton() const; // 1-based highlighted button
    bool SelectButton(int button); // 1-based
    bool Press(Key key); // moves the highlight as the remote's arrow keys do
    bool Activate(); // the remote's OK on the highlighted button

    // Plays until a title other than `other` is playing and returns its number (1-based), 0
    // when none came.
    int RunToTitle(int other = 0);
    // The remote's MENU (Root) or TITLE key; false when the disc refuses it (see Error()).
    bool PressMenuKey(MenuKey key);

    int TitleCount();
    int ChapterCount(int title);
    // 0 for 4:3, 3 for 16:9, as libdvdnav reports the video being played.
    int VideoAspect();

    // The audio and subpicture streams of the title being played, in the order the remote's
    // AUDIO and SUBTITLE keys step through them: their languages ("en"; "" when the disc
    // states none).
    QStringList AudioLanguages();
    QStringList SpuLanguages();
    // The subpicture stream the title started with (0-based, -1: none) and whether it shows.
    int ActiveSpuStream();
    // Seeks to `seconds` into the title being played and reads on for `span` seconds; the
    // presentation times (seconds) of the subpicture packets of `stream` found there.
    QList<double> SpuPacketsAt(double seconds, double span, int stream);

private:
    enum class Stop { Menu, Title };
    bool Run(Stop stop, int otherTitle = 0);
    bool InMenuWithButtons() const;

    dvdnav_s* m_nav = nullptr;
    QString m_error;
    int m_title = 0;
};
