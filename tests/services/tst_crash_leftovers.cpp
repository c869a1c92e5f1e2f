#include "services/preferences.h"
#include "support/test_env.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {

QString childPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kestro_crash_child"));
}

// Starts the child and waits for its "ready".
bool startChild(QProcess& child, const QStringList& args)
{
    child.start(childPath(), args);
    if (!child.waitForStarted(10000))
        return false;
    while (!child.canReadLine()) {
        if (!child.waitForReadyRead(20000))
            return false;
    }
    return child.readLine().trimmed() == "ready";
}

void killHard(QProcess& child)
{
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(10000);
}

} // namespace

class TestCrashLeftovers : public QObject {
    Q_OBJECT
private slots:
    // Killed mid-save, then the user deletes only the database file to start
    // over: the journal left may hold the book's pages, so the opening stops
    // and keeps it. Moved out of the folder too, the next opening is a first
    // launch.
    void startingOverAfterAKillMidSave()
    {
        TestEnv env;
        QProcess child;
        QVERIFY2(startChild(child, {QStringLiteral("save"), env.dbPath()}), qPrintable(child.errorString()));
        killHard(child);
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY2(QFile::exists(env.dbPath() + "-journal"), "the kill left no journal: the fixture shows nothing");

        QVERIFY(QFile::remove(env.dbPath())); // the user "starts over"
        const QString journal = env.dbPath() + "-journal";
        const qint64 journalBytes = QFileInfo(journal).size();
        QVERIFY_THROWS_EXCEPTION(LogBesideEmptyFileError, env.query("SELECT 1"));
        QVERIFY(!QFile::exists(env.dbPath()));
        QCOMPARE(QFileInfo(journal).size(), journalBytes);
        QVERIFY(QFile::rename(journal, env.dir() + "/kept-journal"));
        QCOMPARE(env.query("PRAGMA integrity_check").first().value("integrity_check"), QVariant("ok"));
        QCOMPARE(env.query("SELECT COUNT(*) AS n FROM product_brands").first().value("n"), QVariant(qint64(0)));
        QCOMPARE(env.query("SELECT COUNT(*) AS n FROM users").first().value("n"), QVariant(qint64(1)));
        QVERIFY(!QFile::exists(env.dbPath() + "-journal"));
    }

    // Killed at any moment while signing in and out: the file holds the whole
    // sign-in record or none of it, never a token alone.
    void signInRecordIsWholeOrAbsent()
    {
        TestEnv env;
        const QString prefs = env.dir() + "/crash-prefs.ini";
        int signedIn = 0;
        for (int round = 0; round < 20; ++round) {
            // A kill while Qt writes its lock file leaves it empty, and Qt waits
            // 30 s before it calls such a lock stale; not what this test is about.
            QFile::remove(prefs + ".lock");
            QProcess child;
            QVERIFY2(startChild(child, {QStringLiteral("sign-in"), prefs}), qPrintable(child.errorString()));
            QThread::msleep(10 + QRandomGenerator::global()->bounded(120)); // each write is synced to disk: milliseconds
            killHard(child);
            QSettings s(prefs, QSettings::IniFormat);
            if (!s.contains(QString::fromLatin1(PrefKeys::token)))
                continue;
            ++signedIn;
            QCOMPARE(s.value(QString::fromLatin1(PrefKeys::name)).toString(), QStringLiteral("Meena"));
            QCOMPARE(s.value(QString::fromLatin1(PrefKeys::role)).toString(), QStringLiteral("Administrator"));
            QCOMPARE(s.value(QString::fromLatin1(PrefKeys::tenantId)).toString(), QStringLiteral("3"));
            QCOMPARE(s.value(QString::fromLatin1(PrefKeys::userId)).toString(), QStringLiteral("7"));
        }
        QVERIFY2(signedIn > 0, "no kill landed after a sign-in: the record was never checked");
    }
};

QTEST_MAIN(TestCrashLeftovers)
#include "tst_crash_leftovers.moc"
