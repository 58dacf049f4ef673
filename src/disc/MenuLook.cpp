#include "disc/MenuLook.h"

const std::vector<MenuTheme>& MenuThemes() {
    static const std::vector<MenuTheme> themes = {
        // Our blue menu: white labels with black shadows, a yellow highlight.
        {"classic", 0xff2660b2, 0xff12387c, 0xff06163e, 0x4678aaf0, 0xffffffff, 0xff000000, 0xffffd628, 0xffff6e28},
        // Dusk: warm reds and a cream text, a gold highlight.
        {"sunset", 0xffb0502c, 0xff6e2430, 0xff2a0c1c, 0x46ffc890, 0xfffff4dc, 0xff200808, 0xffffc83c, 0xffff5a32},
        // Night: charcoal greys, light grey labels, a cyan highlight.
        {"night", 0xff3a3f46, 0xff1e2126, 0xff08090b, 0x32b4c8dc, 0xffe6e6e6, 0xff000000, 0xff3cd2ff, 0xff3c8cff},
        // Forest: deep greens, a pale text, a lime highlight.
        {"forest", 0xff2e6a3e, 0xff163c22, 0xff06180c, 0x3cb4f0b4, 0xfff0fae6, 0xff000000, 0xffc8f03c, 0xffffb428},
    };
    return themes;
}

QStringList MenuThemeNames() {
    QStringList names;
    for (const MenuTheme& t : MenuThemes())
        names << QString::fromLatin1(t.name);
    return names;
}

const MenuTheme* FindMenuTheme(const QString& name) {
    if (name.isEmpty())
        return &MenuThemes().front();
    for (const MenuTheme& t : MenuThemes())
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const MenuTheme& MenuLook::Theme() const {
    const MenuTheme* t = FindMenuTheme(theme);
    return t ? *t : MenuThemes().front();
}
