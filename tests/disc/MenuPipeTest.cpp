// Handing a file to a reader that opened its pipe long before the file existed.
#include "disc/MenuPipe.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <thread>

namespace {

QByteArray Pattern(int size) {
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char(i * 7 + i / 251);
    return b;
}

TEST(MenuPipe, AReaderGetsTheWholeFileAndItsEnd) {
    // Larger than a pipe holds unless it is widened, and a reader that opens late and
    // reads slowly: what dvdauthor sees, every byte and then the end of the file.
    for (int size : {100, 3 << 20}) {
        SCOPED_TRACE(size);
        const QString path = QDir(testenv::ScratchDir()).filePath(QStringLiteral("menu pipe.mpg"));
        const QByteArray data = Pattern(size);
        QByteArray got;
        {
            MenuPipe pipe;
            QString error;
            ASSERT_TRUE(pipe.Create(path, error)) << error.toStdString();
            std::thread reader([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                QFile f(path);
                if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                    return;
                char buffer[16384];
                qint64 n;
                while ((n = f.read(buffer, sizeof buffer)) > 0)
                    got.append(buffer, int(n));
            });
            const bool fed = pipe.Feed(
                data, [] { return true; }, error);
            reader.join();
            EXPECT_TRUE(fed) << error.toStdString();
        }
        EXPECT_EQ(got.size(), data.size());
        EXPECT_TRUE(got == data);
        EXPECT_FALSE(QFile::exists(path)) << "the pipe is removed with its owner";
    }
}

TEST(MenuPipe, AReaderThatNeverComesEndsTheFeed) {
    const QString path = QDir(testenv::ScratchDir()).filePath(QStringLiteral("menu pipe.mpg"));
    MenuPipe pipe;
    QString error;
    ASSERT_TRUE(pipe.Create(path, error));
    std::atomic<int> looks{0};
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(pipe.Feed(
        Pattern(2 << 20), [&] { return ++looks < 20; }, error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_LT(t.elapsed(), 5000);
}

} // namespace
