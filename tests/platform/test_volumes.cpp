// Free space and a writable folder of this user, by volume.
#include "platform/Volumes.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

// A path whose folders are not made yet is measured by its volume. The missing a/b/c below the
// scratch folder reports the scratch folder's root, and even a relative path yields a root.
TEST(Volumes, SpaceOfAFolderNotMadeYetIsThatOfItsVolume) {
    const QString scratch = testenv::ScratchDir(QStringLiteral("vol"));
    const VolumeSpace existing = VolumeSpaceOf(scratch);
    const VolumeSpace missing = VolumeSpaceOf(scratch + QStringLiteral("/a/b/c"));
    EXPECT_EQ(existing.root, QStorageInfo(scratch).rootPath());
    EXPECT_EQ(missing.root, existing.root);
    EXPECT_GE(missing.available, 0);
    EXPECT_FALSE(VolumeSpaceOf(QStringLiteral("relative/not/made")).root.isEmpty());
}

// A volume whose writable folder comes back empty is skipped. Any folder given must be a writable
// directory on that volume, with no trailing slash unless it is the root. On the temporary
// folder's volume it must be the temporary folder itself.
TEST(Volumes, WritableFolderOnEachVolumeLiesOnIt) {
    const QString tempRoot = QStorageInfo(QDir::tempPath()).rootPath();
    bool sawTemp = false;
    for (const VolumeInfo& v : ListLocalVolumes()) {
        const QString folder = WritableFolderOn(v);
        if (folder.isEmpty())
            continue;
        SCOPED_TRACE(folder.toStdString());
        EXPECT_TRUE(QFileInfo(folder).isDir() && QFileInfo(folder).isWritable());
        EXPECT_FALSE(folder.endsWith(QLatin1Char('/')) && folder != QLatin1String("/"));
        EXPECT_EQ(QStorageInfo(folder).rootPath(), v.root);
        if (v.root == tempRoot) {
            EXPECT_EQ(folder, QFileInfo(QDir::tempPath()).absoluteFilePath()); // the temporary folder first
            sawTemp = true;
        }
    }
    if (!sawTemp)
        GTEST_SKIP() << "the temporary folder lies on no listed local volume (" << tempRoot.toStdString() << ")";
}
