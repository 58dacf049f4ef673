#pragma once
// A DVD player for tests over libdvdnav: it plays a disc image or a folder holding VIDEO_TS
// the way a set-top player does (first-play program, menus, buttons, the remote's keys) and
// reports what a viewer would see. Not thread safe; one navigator per disc.
#include <QString>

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

private:
    enum class Stop { Menu, Title };
    bool Run(Stop stop, int otherTitle = 0);
    bool InMenuWithButtons() const;

    dvdnav_s* m_nav = nullptr;
    QString m_error;
    int m_title = 0;
};
