// Two processes of the program: the second one says "Quillmoor is running!", opens no
// window and ends; once the first is gone, a new one starts normally.
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The probe's output; it must end normally, its exit included (the program-wide
// engine and the libraries it releases go down in the statics' teardown).
QString RunProbe(const QString& mode, const QString& folder)
{
    QProcess probe;
    probe.start(QStringLiteral(QM_INSTANCE_PROBE), {mode, folder});
    EXPECT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().right(2000).toStdString();
    return QString::fromUtf8(probe.readAllStandardOutput());
}

TEST(InstanceTest, TheSecondProcessOnlyShowsTheMessageAndEnds)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QProcess first;
    first.start(QStringLiteral(QM_INSTANCE_PROBE), {QStringLiteral("hold"), runtime.path()});
    QString firstOutput;
    while (!firstOutput.contains(QStringLiteral("windows:")) && first.waitForReadyRead(60000))
        firstOutput += QString::fromUtf8(first.readAllStandardOutput());
    ASSERT_TRUE(firstOutput.contains(QStringLiteral("result: 1"))) << firstOutput.toStdString();
    EXPECT_TRUE(firstOutput.contains(QStringLiteral("windows: 1"))) << firstOutput.toStdString();

    const QString second = RunProbe(QStringLiteral("second"), runtime.path());
    EXPECT_TRUE(second.contains(QStringLiteral("message: Quillmoor is running!\n")))
        << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("result: 0\nwindows: 0\n"))) << second.toStdString();

    // The lock of a process that died is taken over.
    first.kill();
    first.waitForFinished(60000);
    const QString third = RunProbe(QStringLiteral("second"), runtime.path());
    EXPECT_FALSE(third.contains(QStringLiteral("is running"))) << third.toStdString();
    EXPECT_TRUE(third.contains(QStringLiteral("result: 1\nwindows: 1\n"))) << third.toStdString();
}

} // namespace
