// The command line's questions: typed answers on a terminal, defaults without one, --yes
// (which never answers the same question OK for ever), and the disc target option.
#include "disc/BurnerLibrary.h"
#include "cli/CommandLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Asks one OK/Cancel question with a third extra button and Cancel as the default. The
// typed-answer test reads the buttons as 1 for OK, 2 for Cancel and 3 for the extra button.
PromptAnswer AskOnce(TerminalPrompt& prompt, const QString& text = QStringLiteral("Insert a disc")) {
    return prompt.AskWithExtra(text, QStringLiteral("Message"), MessageIcon::Question,
                               PromptButtons::OkCancel, QStringLiteral("Erase Rewritable DVD"),
                               PromptAnswer::Cancel);
}

} // namespace

// Each case feeds its text to the prompt through an in-memory stream. The first constructor
// argument is false here; the other test passes true for its prompt named yes.
TEST(TerminalPrompt, TypedAnswersPickTheButtonsInOrder) {
    const struct {
        const char* typed;
        PromptAnswer expected;
    } cases[] = {
        {"1\n", PromptAnswer::Ok},          {"2\n", PromptAnswer::Cancel}, {"3\n", PromptAnswer::Extra},
        {"7\nx\n3\n", PromptAnswer::Extra}, // asked again until a button's number comes
        {"", PromptAnswer::Cancel},         // end of input: the default
    };
    for (const auto& c : cases) {
        char typed[32];
        // The text is copied into a writable buffer because fmemopen takes a non-const pointer.
        std::snprintf(typed, sizeof typed, "%s", c.typed);
        // The size is at least 1 because fmemopen may refuse a zero-size buffer. In the empty case
        // that single byte is the terminating NUL, which the next line reads so the prompt meets
        // end of input.
        std::FILE* in = fmemopen(typed, std::max<size_t>(1, std::strlen(typed)), "r");
        if (std::strlen(typed) == 0)
            std::fgetc(in); // leave it at its end
        // Both output streams of the prompt are discarded so the questions do not fill the test
        // log.
        std::FILE* sink = std::fopen("/dev/null", "w");
        TerminalPrompt prompt(false, sink, sink, in);
        EXPECT_EQ(AskOnce(prompt), c.expected) << c.typed;
        std::fclose(in);
        std::fclose(sink);
    }
}

TEST(TerminalPrompt, WithoutATerminalDefaultsAndYesGivesUpOnARepeatedQuestion) {
    std::FILE* sink = std::fopen("/dev/null", "w");
    // With no input stream given, the prompt answers with the default, Cancel.
    TerminalPrompt quiet(false, sink, sink);
    EXPECT_EQ(AskOnce(quiet), PromptAnswer::Cancel);

    TerminalPrompt yes(true, sink, sink);
    // A prompt built with true answers Ok to the same text twice and Cancel the third time, so a
    // caller that repeats a question cannot loop for ever.
    const std::vector<PromptAnswer> answers = {AskOnce(yes), AskOnce(yes), AskOnce(yes)};
    EXPECT_EQ(answers, (std::vector<PromptAnswer>{PromptAnswer::Ok, PromptAnswer::Ok, PromptAnswer::Cancel}));
    // A different text is answered Ok again after the first text has been refused.
    EXPECT_EQ(AskOnce(yes, QStringLiteral("Another question")), PromptAnswer::Ok);
    std::fclose(sink);
}

// "image" becomes disc::kImageFileDevice and a device path is kept as given, while another bare
// word such as "cd" is refused with an error naming --device.
TEST(CliArguments, DeviceNamesTheImageOrARecorder) {
    QString error;
    const auto image = ParseCliArguments({QStringLiteral("convert"), QStringLiteral("--device"),
                                          QStringLiteral("image"), QStringLiteral("a.mp4")},
                                         error);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->device, disc::kImageFileDevice);
    const auto drive = ParseCliArguments(
        {QStringLiteral("convert"), QStringLiteral("--device=/dev/sr1"), QStringLiteral("a.mp4")}, error);
    ASSERT_TRUE(drive.has_value());
    EXPECT_EQ(drive->device, QStringLiteral("/dev/sr1"));
    EXPECT_FALSE(ParseCliArguments({QStringLiteral("convert"), QStringLiteral("--device"),
                                    QStringLiteral("cd"), QStringLiteral("a.mp4")},
                                   error)
                     .has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("--device")));
}

// 0 and 10 are accepted, and leaving out the option gives an empty optional rather than 0.
// Negative, non-numeric and 601 are refused with an error naming --chapters.
TEST(CliArguments, ChaptersTakeMinutesFromZero) {
    QString error;
    const auto none = ParseCliArguments({"convert", "--chapters", "0", "a.mp4"}, error);
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->chapters, 0);
    EXPECT_EQ(ParseCliArguments({"convert", "--chapters=10", "a.mp4"}, error)->chapters, 10);
    EXPECT_FALSE(ParseCliArguments({"convert", "a.mp4"}, error)->chapters.has_value());
    for (const char* bad : {"-1", "five", "601"}) {
        EXPECT_FALSE(ParseCliArguments({"convert", "--chapters", bad, "a.mp4"}, error).has_value()) << bad;
        EXPECT_TRUE(error.contains(QStringLiteral("--chapters"))) << bad;
    }
}
