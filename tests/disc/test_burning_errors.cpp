/*
 * Checks BurningErrorToMessage against a table of codes and their exact texts, including codes
 * with no text of their own (14, 423 and -1), which all give "Error code not found".
 */
#include "disc/BurningErrors.h"

#include <gtest/gtest.h>

TEST(BurningErrors, CodesGiveTheirTexts) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "No error occured"},
        {6, "Invalid device ID or device is not a CD  or DVD drive."},
        {14, "Error code not found"},
        {21, "The disc is not writable."},
        {23, "No medium"},
        {138, "Operation aborted by user"},
        {139, "Could not open file \"%s\" (file may be in use by other software.)"},
        {142, "A write-error occured."},
        {161, "Error formatting DVD+RW medium"},
        {420, "Log counter at maximum"},
        {422, "Failure prediction threshold exceeded"},
        {423, "Error code not found"},
        {455, "RMA/PMA is almost full"},
        {672, "The burned file differs from the source file."},
        {-1, "Error code not found"},
    };
    // Texts are compared exactly, including the double space, the "%s" placeholder and the
    // spelling, so any change to a message must be made here too.
    for (const auto& c : cases)
        EXPECT_EQ(BurningErrorToMessage(c.code), QString::fromUtf8(c.text)) << c.code;
}
