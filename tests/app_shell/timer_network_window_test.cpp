// The timer over the network in the window, on the loopback: the port list's "Network" entry connects
// to the converter whose address the settings page holds; a refused connection or a host that does not
// resolve is shown and logged as a lost COM port is and tried again every second, the window going on
// meanwhile; a mistyped address is refused in its field and nothing is connected.

#include "app_shell/Unit1.h"
#include "app_shell/alert_strip.h"
#include "app_shell/port_list.h"
#include "app_shell/timer_network_fields.h"
#include "platform/message_box.h"
#include "timing_link/timing_journal.h"
#include "window_test_support.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace key = vireth::settings;

namespace {

using shell_test::Pump;
using shell_test::WaitFor;

// A port on the loopback where nothing listens (it was free a moment ago).
int FreePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const int port = probe.serverPort();
    probe.close();
    return port;
}

class TimerNetworkWindow : public shell_test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        Store(key::LanguageFile, QString());
        Store(key::ComPort, 5);
    }
    void StoreNetwork(const QString &host, int port) {
        Store(key::TimerNetwork, 1);
        Store(key::TimerHost, host);
        Store(key::TimerTcpPort, port);
    }
    QStringList Log() const { return TForm1::MemoLines(form->LogMemo); }
    QString Shown() const {
        return form->Alerts->isVisibleTo(form->MainSheet) ? form->Alerts->AlertText(QStringLiteral("port"))
                                                          : QString();
    }
    vireth::TimerNetworkFields &Fields() const {
        auto *fields = form->SettingsSheet->findChild<vireth::TimerNetworkFields *>();
        EXPECT_NE(fields, nullptr);
        return *fields;
    }
    bool FieldsShown() const { return Fields().TimerHostE->isVisibleTo(form->SettingsSheet); }
    void Type(QLineEdit *field, const QString &text) {
        field->setText(text);
        emit field->editingFinished();
    }
    QTcpSocket *Accept() {
        if (!WaitFor([&] { return server.hasPendingConnections(); }))
            return nullptr;
        return server.nextPendingConnection();
    }
    QByteArray JournalText() const {
        QFile f(form->Journal->FilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTcpServer server;
};

TEST_F(TimerNetworkWindow, TheNetworkEntryConnectsAndNoneClosesTheConnection) {
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const QString link = QStringLiteral("127.0.0.1:%1").arg(server.serverPort());
    StoreNetwork(QStringLiteral("127.0.0.1"), server.serverPort());
    form = std::make_unique<TForm1>();
    EXPECT_EQ(form->ZIVCB->currentText(), vireth::NetworkEntry);
    EXPECT_EQ(form->ZIVCB->itemText(form->ZIVCB->count() - 1), vireth::NetworkEntry);
    EXPECT_TRUE(FieldsShown());
    QTcpSocket *converter = Accept();
    ASSERT_NE(converter, nullptr);
    ASSERT_TRUE(WaitFor([&] { return form->TimingPort->ok(); }));
    converter->write("A 17     00:00:00.000 1\r");
    ASSERT_TRUE(WaitFor([&] { return form->RankL->text() == QStringLiteral("1"); }));
    EXPECT_TRUE(Log().contains(QStringLiteral("Timer connection %1 opened").arg(link)))
        << qPrintable(Log().join('\n'));
    EXPECT_TRUE(JournalText().contains(" connected to " + link.toLatin1() + "\n"));
    EXPECT_TRUE(
        vireth::JournalBytes(vireth::ReadJournal(JournalText())).contains("A 17     00:00:00.000 1\r"));

    form->ZIVCB->setCurrentIndex(0);
    form->ZIVCBChange(form->ZIVCB);
    ASSERT_TRUE(WaitFor([&] { return converter->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_FALSE(FieldsShown());
    Pump(1200);
    EXPECT_FALSE(server.hasPendingConnections()) << "nothing connects again after None";
    EXPECT_TRUE(Shown().isEmpty());
    const QMap<QString, QString> stored = Stored();
    EXPECT_EQ(stored.value(key::TimerNetwork), QStringLiteral("0"));
    EXPECT_EQ(stored.value(key::ComPort), QStringLiteral("5")) << "the last COM number is kept";
    EXPECT_EQ(stored.value(key::TimerHost), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_F(TimerNetworkWindow, AFailedConnectionIsShownLoggedOnceAndRetriedWhileTheWindowGoesOn) {
    const int closed = FreePort();
    const struct {
        const char *what;
        QString host;
        int port;
        QString reason;
    } cases[] = {
        {"refused", QStringLiteral("127.0.0.1"), closed, QStringLiteral("connection refused")},
        {"unresolvable", QStringLiteral("timer.invalid"), 4001,
         QStringLiteral("the host name timer.invalid does not resolve")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        StoreNetwork(c.host, c.port);
        form = std::make_unique<TForm1>();
        const QString link = QStringLiteral("%1:%2").arg(c.host).arg(c.port);
        ASSERT_TRUE(WaitFor([&] { return !Shown().isEmpty(); }));
        EXPECT_EQ(Shown(), link + QStringLiteral(" lost"));

        // Three seconds of retries: the event loop keeps turning (a 10 ms timer keeps ticking), the
        // loss is logged once and stays shown, no box waits for anyone.
        int ticks = 0;
        qint64 longestGapMs = 0;
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGapMs = std::max(longestGapMs, sinceTick.restart());
            ++ticks;
        });
        ticker.start(10);
        Pump(3000);
        ticker.stop();
        EXPECT_GT(ticks, 100);
        // Well below the connect timeout: a connect that blocked would stop the loop for seconds. The
        // margin over 100 ms is for a loaded machine.
        EXPECT_LT(longestGapMs, 500);
        const QString lostLine =
            QStringLiteral("Timer connection %1 lost (%2), reconnecting every second").arg(link, c.reason);
        EXPECT_EQ(Log().count(lostLine), 1) << qPrintable(Log().join('\n'));
        EXPECT_EQ(Log().filter(QStringLiteral(" lost (")).size(), 1);
        EXPECT_EQ(Shown(), link + QStringLiteral(" lost"));
        EXPECT_TRUE(boxes->shown().isEmpty());
    }

    // The converter of the refused case comes up: the next retry finds it, without a touch.
    StoreNetwork(QStringLiteral("127.0.0.1"), closed);
    form = std::make_unique<TForm1>();
    ASSERT_TRUE(WaitFor([&] { return !Shown().isEmpty(); }));
    Pump(1500);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, closed));
    QElapsedTimer back;
    back.start();
    QTcpSocket *converter = Accept();
    ASSERT_NE(converter, nullptr);
    converter->write("A 18     00:00:00.000 2\r");
    ASSERT_TRUE(WaitFor([&] { return form->RankL->text() == QStringLiteral("2"); }));
    RecordProperty("first_line_after_return_ms", int(back.elapsed()));
    const QString link = QStringLiteral("127.0.0.1:%1").arg(closed);
    EXPECT_EQ(Log().count(QStringLiteral("Timer connection %1 reopened").arg(link)), 1)
        << qPrintable(Log().join('\n'));
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(TimerNetworkWindow, AMistypedAddressIsRefusedInItsFieldAndNothingIsConnected) {
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const QString good = QString::number(server.serverPort());
    StoreNetwork(QStringLiteral("127.0.0.1"), server.serverPort());
    form = std::make_unique<TForm1>();
    QTcpSocket *converter = Accept();
    ASSERT_NE(converter, nullptr);

    const struct {
        const char *host;
        QString port;
        const char *problem;
    } cases[] = {
        {"", good, "No host"},
        {"tcp://127.0.0.1", good, "without \"tcp://\""},
        {"timer desk", good, "no spaces"},
        {"127.0.0.1", QStringLiteral("0"), "from 1 to 65535"},
        {"127.0.0.1", QStringLiteral("65536"), "from 1 to 65535"},
        {"127.0.0.1", QStringLiteral("40O1"), "from 1 to 65535"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.host);
        Fields().TimerHostE->setText(QString::fromUtf8(c.host));
        Type(Fields().TimerPortE, c.port);
        EXPECT_TRUE(Fields().TimerAddressProblemL->text().contains(QString::fromUtf8(c.problem)))
            << qPrintable(Fields().TimerAddressProblemL->text());
        EXPECT_FALSE(form->TimingPort->ok());
        EXPECT_FALSE(form->TimingPort->Connecting());
        if (converter) {
            // The first refusal closes the connection that was open.
            EXPECT_TRUE(WaitFor([&] { return converter->state() == QAbstractSocket::UnconnectedState; }));
            converter = nullptr;
        }
    }
    Pump(1200);
    EXPECT_FALSE(server.hasPendingConnections());
    EXPECT_TRUE(Shown().isEmpty()) << "a refused address is not a lost connection";
    EXPECT_EQ(Stored().value(key::TimerTcpPort), good) << "a refused address is not stored";

    // Mended: the field's message goes and the converter is connected.
    Fields().TimerHostE->setText(QStringLiteral("127.0.0.1"));
    Type(Fields().TimerPortE, good);
    EXPECT_TRUE(Fields().TimerAddressProblemL->text().isEmpty());
    ASSERT_NE(Accept(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return form->TimingPort->ok(); }));
    EXPECT_TRUE(boxes->shown().isEmpty());
}

} // namespace
