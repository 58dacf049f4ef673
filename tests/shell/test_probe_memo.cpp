// A probed duration is reused only while the file is unchanged.
#include "shell/ProbeMemo.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

TEST(ProbeMemo, ReusedForTheSameFileUnderAnyNameUntilItChanges) {
    const QString dir = testenv::ScratchDir("memo");
    const QString path = dir + "/clip.mp4";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("first");
    f.close();

    EXPECT_FALSE(ProbedDuration(path));
    RememberProbedDuration(path, 61500000);
    EXPECT_EQ(61500000, ProbedDuration(path));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir);
    EXPECT_EQ(61500000, ProbedDuration("clip.mp4")); // relative name, same file
    QDir::setCurrent(previous);

    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(" and more");
    f.close();
    EXPECT_FALSE(ProbedDuration(path));
    EXPECT_FALSE(ProbedDuration(dir)); // not a file
}
