// A second start on the same documents folder tells the operator that the program is already running and
// asks the running one forward; a start that is alone shows nothing.

#include "app_shell/second_start.h"
#include "platform/message_box.h"
#include "shell_test_support.h"
#include "single_instance/single_instance.h"

#include <QElapsedTimer>

namespace {

class SecondStart : public shell_test::Isolated {};

TEST_F(SecondStart, ASecondStartIsToldInABoxAndTheFirstIsAskedForward) {
    vireth::MessageBoxRecorder boxes;
    vireth::SingleInstance first(DocumentsDir());
    int asked = 0;
    QObject::connect(&first, &vireth::SingleInstance::anotherStartRequested, [&] { ++asked; });
    EXPECT_FALSE(vireth::RefuseSecondStart(first));
    EXPECT_TRUE(boxes.shown().isEmpty());

    const QStringList before =
        QDir(DocumentsDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    vireth::SingleInstance second(DocumentsDir());
    EXPECT_TRUE(vireth::RefuseSecondStart(second));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text.toStdString(),
              "Torvalo Vireth is already running.\n\nIts window has been brought to the front.");
    EXPECT_EQ(boxes.shown()[0].flags, vireth::MB_OK);
    QElapsedTimer waited;
    waited.start();
    while (asked == 0 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(QDir(DocumentsDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

} // namespace
