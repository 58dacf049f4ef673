// Messages made for the window, as trovik-cli prints them: what to type instead of what to
// click, and no internal names before a failure.
#include "cli/CliWording.h"
#include "dvdtools/DvdSourceLists.h"

#include <gtest/gtest.h>

TEST(CliWording, WindowWordsAndInternalNamesBecomePlainTerminalText) {
    const struct {
        QString window;
        QString terminal;
    } cases[] = {
        {QStringLiteral("No input files added.\nPlease click 'Add File' to add files!"),
         QStringLiteral("No input files given.\nName the video files after the command: trovik-cli convert FILE...")},
        {QStringLiteral("DVDVideoTrackAtOnceFromTreeEx:main(): Could not create file /out/x.iso"),
         QStringLiteral("Could not create file /out/x.iso")},
        {QStringLiteral("Burning error: DVDVideoTrackAtOnceFromTreeEx:main(): the drive /dev/sr0 cannot be opened"),
         QStringLiteral("Burning error: the drive /dev/sr0 cannot be opened")},
        {QStringLiteral("Couldn't find any DVD Video discs\n\n") + dvdtools::DvdSourceAddHint(),
         QStringLiteral("Couldn't find any DVD Video discs\n\nA DVD-Video folder (holding VIDEO_TS) or an .iso image "
                        "can be given as SOURCE instead.")},
        {QStringLiteral("The file does not exist.\n\n/a/b.avi\n\nPlease click Browse to select a file"),
         QStringLiteral("The file does not exist.\n\n/a/b.avi\n\nCheck the file's name on the command line.")},
        // Text of the user's own is left as it is, also with a colon and brackets in it.
        {QStringLiteral("The output folder /x:y() doesn't exist"), QStringLiteral("The output folder /x:y() doesn't exist")},
    };
    for (const auto& c : cases) {
        const QString shown = CliWording(c.window);
        EXPECT_EQ(shown, c.terminal) << c.window.toStdString();
        for (const char* word : {"click", "press", "Browse", "::", ":main()"})
            EXPECT_FALSE(shown.contains(QLatin1String(word))) << shown.toStdString();
    }
}
