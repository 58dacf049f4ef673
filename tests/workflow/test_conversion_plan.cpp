// The Convert command's plan: refused inputs, output names, and the second engine's share.
#include "support/TestEnv.h"
#include "formats/FormatTables.h"
#include "workflow/ConversionPlan.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {
// Collects every message shown, so the test can count one message per refused input.
struct Messages : MessageSink {
    QStringList texts;
    void ShowMessage(const QString& text, const QString&, MessageIcon) override { texts << text; }
};
} // namespace

TEST(ConversionPlan, RefusesBadInputsAndNamesTheRest) {
    const QString in = testenv::ScratchDir(QStringLiteral("in"));
    const QString clip = in + QStringLiteral("/a.mp4");
    ASSERT_TRUE(QFile::copy(testenv::ClipMp4(), clip));
    QFile notes(in + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    const QString missing = in + QStringLiteral("/gone.mp4");
    const QString out = testenv::ScratchDir(QStringLiteral("out"));

    ConversionRequest request;
    // The clip appears twice to test unique output names, alongside a missing file and a text
    // file. Durations follow the same order.
    request.paths = {clip, missing, notes.fileName(), clip};
    request.durationsMs = {3000, 1000, 1000, 3000};
    request.runFolder = out;
    struct Case {
        int format;
        int selected;
        QStringList inputs, outputs;
        int refused;
        int secondEngineInputs;
    };
    const Case cases[] = {
        {kFormatAVI, 0, {clip, clip}, {out + "/a_new.avi", out + "/a_new(1).avi"}, 2, 4},
        {kFormatDVD, 0, {clip, clip}, {out + "/0.mpg", out + "/3.mpg"}, 2, 4},
        {kFormatVCD, 3, {clip}, {out + "/3.mpg"}, 0, 1},
        {kFormatSVCD, 1, {}, {}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        request.format = c.format;
        request.selected = c.selected;
        Messages messages;
        int refused = 0;
        const ConversionPlan plan = PlanConversion(request, messages, refused);
        EXPECT_EQ(c.inputs, plan.inputs);
        EXPECT_EQ(c.outputs, plan.outputs);
        EXPECT_EQ(c.refused, refused);
        EXPECT_EQ(c.refused, messages.texts.size());
        ASSERT_EQ(c.secondEngineInputs, plan.secondEngine.inputs.size());
        // The second engine's first input always carries the selected position.
        EXPECT_EQ(c.selected, plan.secondEngine.inputs.first().index);
    }
}
