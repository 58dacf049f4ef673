// Disc image names: free names only, and unfinished images that the start-up sweep knows.
#include "disc/ImageFiles.h"
#include "shell/PendingOutput.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

void Touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(ImageFiles, NamesAreFreeOfFinishedAndUnfinishedImagesAndSweptWhenLeft) {
    const QString dir = testenv::ScratchDir(QStringLiteral("images"));
    const QString base = dir + QStringLiteral("/Video DVD");
    EXPECT_EQ(base, disc::UniqueImageBase(dir, QStringLiteral("Video DVD"), {QStringLiteral(".iso")}));

    // An image being written now: its final name is taken, and its temporary name is one the
    // sweep of a later start recognises as this process's.
    const QString partial = disc::PartialName(base + QStringLiteral(".iso"));
    pid_t pid = 0;
    QString finalName;
    ASSERT_TRUE(ParsePendingOutputName(QFileInfo(partial).fileName(), &pid, &finalName));
    EXPECT_EQ(::getpid(), pid);
    EXPECT_EQ(QStringLiteral("Video DVD.iso"), finalName);
    Touch(partial);
    EXPECT_EQ(base + QStringLiteral("(1)"), disc::UniqueImageBase(dir, QStringLiteral("Video DVD"), {QStringLiteral(".iso")}));

    // A CUE/BIN pair needs both names free.
    Touch(base + QStringLiteral(".bin"));
    Touch(base + QStringLiteral("(1).bin"));
    EXPECT_EQ(base + QStringLiteral("(2)"),
              disc::UniqueImageBase(dir, QStringLiteral("Video DVD"), {QStringLiteral(".cue"), QStringLiteral(".bin")}));
}

} // namespace
