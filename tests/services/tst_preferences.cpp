/*
 * Checks that the static Preferences store keeps typed values in an INI file and reports what it
 * cannot read or write. Before each test or data row, init points the store at a file in one
 * shared temporary folder and empties it. The tests write through Preferences or straight into the
 * file, then read back through the getters, where std::nullopt stands for an absent or unreadable
 * value.
 */
#include "services/preferences.h"
#include "support/test_env.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestPreferences : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // The file is named after the test function, so the rows of one data-driven test share it;
        // the clear below keeps a row from seeing what the row before it stored.
        Preferences::setFilePath(m_dir.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction())));
        Preferences::clear();
    }

    void absentIsNotEmpty()
    {
        QVERIFY(!Preferences::contains(PrefKeys::token));
        QCOMPARE(Preferences::getString(PrefKeys::token), std::nullopt);
        // An empty string counts as a stored value: contains() turns true and getString() returns
        // an engaged optional holding "".
        QVERIFY(Preferences::setString(PrefKeys::token, QString("")));
        QVERIFY(Preferences::contains(PrefKeys::token));
        QCOMPARE(Preferences::getString(PrefKeys::token), std::optional<QString>(QString("")));
        QVERIFY(Preferences::remove(PrefKeys::token));
        QCOMPARE(Preferences::getString(PrefKeys::token), std::nullopt);
    }

    void flags_data()
    {
        QTest::addColumn<QVariant>("stored"); // written straight into the file
        QTest::addColumn<int>("flag");        // -1 absent
        QTest::newRow("true") << QVariant(true) << 1;
        QTest::newRow("false") << QVariant(false) << 0;
        QTest::newRow("text true") << QVariant("true") << 1;
        QTest::newRow("text false") << QVariant("false") << 0;
        // A number is not taken as a flag, so 1 reads as absent rather than true, and so does a
        // text like "yes".
        QTest::newRow("number") << QVariant(1) << -1;
        QTest::newRow("other text") << QVariant("yes") << -1;
    }
    void flags()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, flag);
        {
            // The inner scope matters: the QSettings destructor writes pending changes, so the
            // value is in place before getBool() looks.
            QSettings file(Preferences::filePath(), QSettings::IniFormat);
            file.setValue(PrefKeys::isDarkMode, stored);
        }
        const std::optional<bool> read = Preferences::getBool(PrefKeys::isDarkMode);
        QCOMPARE(read.has_value(), flag >= 0);
        if (read)
            QCOMPARE(*read, flag == 1);
    }

    void setBoolReadsBack()
    {
        QVERIFY(Preferences::setBool(PrefKeys::isTopMenuMode, true));
        QCOMPARE(Preferences::getBool(PrefKeys::isTopMenuMode), std::optional<bool>(true));
        QVERIFY(Preferences::setBool(PrefKeys::isTopMenuMode, false));
        QCOMPARE(Preferences::getBool(PrefKeys::isTopMenuMode), std::optional<bool>(false));
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("stored");
        // Rows without a readable number expect 1, the tenant that currentTenantId() falls back to
        // while getInt() returns nullopt.
        QTest::addColumn<qint64>("tenant"); // currentTenantId
        QTest::addColumn<bool>("readable");
        QTest::newRow("digits") << "5" << qint64(5) << true;
        QTest::newRow("blanks around") << " 12 " << qint64(12) << true;
        QTest::newRow("letters") << "abc" << qint64(1) << false;
        QTest::newRow("empty") << "" << qint64(1) << false;
        QTest::newRow("absent") << QString() << qint64(1) << false;
    }
    void numbers()
    {
        QFETCH(QString, stored);
        QFETCH(qint64, tenant);
        QFETCH(bool, readable);
        // isNull() tells the two blank rows apart: "" is stored as an empty value, while a null
        // QString skips the write and leaves the key absent.
        if (!stored.isNull())
            Preferences::setString(PrefKeys::tenantId, stored);
        QCOMPARE(Preferences::getInt(PrefKeys::tenantId).has_value(), readable);
        QCOMPARE(Preferences::currentTenantId(), tenant);
    }

    void setIntReadsBack()
    {
        QVERIFY(Preferences::setInt(PrefKeys::activeBranchId, 42));
        QCOMPARE(Preferences::getInt(PrefKeys::activeBranchId), std::optional<qint64>(42));
        QCOMPARE(Preferences::getString(PrefKeys::activeBranchId), std::optional<QString>("42"));
    }

    void writesReachTheFile()
    {
        Preferences::setString(PrefKeys::name, "Admin");
        QSettings file(Preferences::filePath(), QSettings::IniFormat);
        QCOMPARE(file.value(PrefKeys::name), QVariant("Admin"));
    }

    void clearRemovesEverything()
    {
        Preferences::setString(PrefKeys::token, "t");
        Preferences::setBool(PrefKeys::isDarkMode, true);
        QVERIFY(Preferences::clear());
        QVERIFY(!Preferences::contains(PrefKeys::token));
        QVERIFY(!Preferences::contains(PrefKeys::isDarkMode));
    }

    void filesAreSeparate()
    {
        Preferences::setString(PrefKeys::name, "first");
        const QString first = Preferences::filePath();
        Preferences::setFilePath(m_dir.filePath("other.ini"));
        QVERIFY(!Preferences::contains(PrefKeys::name));
        Preferences::setFilePath(first);
        QCOMPARE(Preferences::getString(PrefKeys::name), std::optional<QString>("first"));
    }

    void unwritableFileIsReported()
    {
        QFile blocker(m_dir.filePath("plain-file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A plain file stands where a folder is needed, so this path cannot be created even by a
        // user whom permission bits do not stop.
        Preferences::setFilePath(blocker.fileName() + "/prefs.ini");
        QVERIFY(!Preferences::setString(PrefKeys::token, "t"));
    }

    // The preferences hold who is signed in: the owner's alone, whether
    // written now or left 0644 by an earlier build.
    void fileIsPrivate()
    {
        const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        // The test does not create this folder, so the store has to make both the folder and the
        // file with the modes checked below.
        const QString folder = m_dir.filePath("private");
        Preferences::setFilePath(folder + "/prefs.ini");
        QVERIFY(Preferences::setString(PrefKeys::name, "Admin"));
        QCOMPARE(posixMode(folder + "/prefs.ini"), 0600);
        QCOMPARE(posixMode(folder), 0700);

        const QString old = m_dir.filePath("old.ini");
        {
            QFile f(old);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[General]\nname=Old\n");
        }
        // Owner read and write plus read for group and others make 0644. Nothing is written
        // afterwards, so setting the path or reading from it has to narrow the mode to 0600.
        QVERIFY(QFile::setPermissions(old, owner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        Preferences::setFilePath(old);
        QCOMPARE(Preferences::getString(PrefKeys::name), std::optional<QString>("Old"));
        QCOMPARE(posixMode(old), 0600);
    }
};

QTEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
