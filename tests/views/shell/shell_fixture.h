/*
 * Lists the expected screens as plain data and runs a small HTTP server inside the test's own
 * event loop. The bytes of a connection gather in a buffer until a whole request is there; that
 * request is recorded, then answered by its exact path or with the default answer, and the
 * connection is closed. Answers must therefore be set before the request arrives, and the recorded
 * list is read afterwards to check what was sent. No thread is involved, so a test that waits for
 * an answer has to keep events running.
 */
#pragma once

// Shared pieces of the shell's tests: a root window with its navigator, the
// expected screen catalogue written out independently of the program's own
// table, and a stand-in HTTP server on 127.0.0.1.

#include "support/screen_stage.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWidget>

#include <memory>

struct ExpectedEntry {
    int group;
    const char* title;
    const char* className;
    // False for a screen that belongs to the catalogue but must be left out of the drawer's
    // titles, such as Data Backup.
    bool inDrawer;
};

// The list is built on the first call and shared after that. Its order matters:
// expectedDrawerTitles() keeps it, so moving an entry moves its title there too.
inline const QList<ExpectedEntry>& expectedCatalogue()
{
    static const QList<ExpectedEntry> list = {
        {0, "Chart of Accounts", "AccountGroupsScreen", true},
        {0, "Parties & Ledgers", "AccountsScreen", true},
        {0, "Products Brands", "BrandsScreen", true},
        {0, "Products Categories", "CategoriesScreen", true},
        {0, "Items & Products", "ProductsScreen", true},
        {0, "Godowns / Warehouses", "GodownsScreen", true},
        {0, "Charges & Taxes", "ChargesScreen", true},
        {1, "Quotations", "QuotationsListScreen", true},
        {1, "Sales / Purchase Orders", "OrdersScreen", true},
        {1, "Purchases (Kharid)", "PurchasesScreen", true},
        {1, "Sales (Bikri)", "SalesScreen", true},
        {1, "Returns (Dr/Cr Notes)", "ReturnsScreen", true},
        {1, "Delivery Challans", "ChallansScreen", true},
        {1, "Weighbridge Slips", "WeighbridgeScreen", true},
        {2, "Open Terminal", "PosTerminalScreen", true},
        {2, "POS Sales History", "PosHistoryScreen", true},
        {2, "POS Register", "PosRegisterScreen", true},
        {3, "Live Stock Status", "InventoryStatusScreen", true},
        {3, "Batch & Expiry Tracking", "BatchesListScreen", true},
        {3, "Bardana (Bags) Tracking", "BardanaScreen", true},
        {3, "Godown Transfers", "TransfersScreen", true},
        {3, "Shortage / Wastage", "AdjustmentsScreen", true},
        {4, "Bill of Materials (BOM)", "BomListScreen", true},
        {4, "Work Orders", "WorkOrdersScreen", true},
        {4, "Basic Processings & Yield", "ManufacturingProcessingsScreen", true},
        {4, "Yield & Cost Analysis", "YieldReportScreen", true},
        {4, "Job Works", "JobWorksScreen", true},
        {5, "Depts & Designations", "DepartmentsScreen", true},
        {5, "Employee Directory", "EmployeesScreen", true},
        {5, "Daily Attendance", "AttendanceScreen", true},
        {5, "Monthly Payroll", "PayrollScreen", true},
        {6, "All Vouchers", "VouchersScreen", true},
        {6, "Cash & Bank Book", "CashBankBookScreen", true},
        {6, "Cheque Register (PDCs)", "ChequesScreen", true},
        {6, "Interest Calculations", "InterestCalculatorScreen", true},
        {6, "Brokerage (Dalali)", "BrokerageScreen", true},
        {6, "Advances (Udhaar)", "ArhtiyaAdvancesListScreen", true},
        {7, "GSTR-1 (Sales)", "Gstr1Screen", true},
        {7, "GSTR-2 (Purchases)", "Gstr2Screen", true},
        {7, "GSTR-3B Summary", "Gstr3bScreen", true},
        {7, "E-Way Bills", "EwayTrackerScreen", true},
        {7, "Mandi Returns (J-Forms)", "MandiReturnsScreen", true},
        {8, "Payable", "PayablesReportScreen", true},
        {8, "Receivables", "ReceivablesReportScreen", true},
        {8, "Party Ledger (Khata)", "PartyLedgerScreen", true},
        {8, "Live Daybook", "DaybookScreen", true},
        {8, "Outstanding & Aging", "OutstandingScreen", true},
        {8, "Trial Balance", "TrialBalanceScreen", true},
        {8, "Profit & Loss", "ProfitLossScreen", true},
        {8, "Balance Sheet", "BalanceSheetScreen", true},
        {9, "Firm Profile", "CompanyProfileScreen", true},
        {9, "Staff & Roles", "UsersScreen", true},
        {9, "Financial Years", "FinancialYearsScreen", true},
        {9, "Security Audit Logs", "AuditLogsScreen", true},
        {9, "Data Backup", "BackupScreen", false},
        {9, "WhatsApp API", "CommunicationsScreen", false},
    };
    return list;
}

// Dashboard has no entry in the catalogue, so it is put in front by hand. With 56 entries, two of
// them outside the drawer, the result holds 1 + 54 = 55 titles.
inline QStringList expectedDrawerTitles()
{
    QStringList out{QStringLiteral("Dashboard")};
    for (const auto& e : expectedCatalogue()) {
        if (e.inDrawer)
            out << QString::fromUtf8(e.title);
    }
    return out;
}

// A stand-in for the cloud service: answers every request with the canned
// answer of its path (or the default one) and records what it received.
class StandInServer {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    // The initial values make a path without a set answer reply 200 with an empty JSON-typed body.
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
    };

    StandInServer()
    {
        // Port 0 lets the system pick a free port, so tests cannot collide on a fixed one;
        // baseUrl() reads the port that was picked.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // Each connection has its own buffer, shared into the lambda so that it lives as
                // long as the socket's connection to it.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket, buffer] { onData(socket, *buffer); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()); }
    void answer(int status, const QByteArray& body, const QByteArray& contentType = "application/json")
    {
        m_default = {status, body, contentType};
    }
    // The path is matched byte for byte with the one in the request line, so a doubled slash in it
    // has to be written here as well.
    void answerPath(const QByteArray& path, int status, const QByteArray& body,
                    const QByteArray& contentType = "application/json")
    {
        m_routes.insert(path, {status, body, contentType});
    }
    const QList<Request>& requests() const { return m_requests; }
    QList<Request> requestsTo(const QByteArray& path) const
    {
        QList<Request> out;
        for (const auto& r : m_requests) {
            if (r.path == path)
                out << r;
        }
        return out;
    }

    // The address of a port on which nothing listens.
    static QString closedPortUrl()
    {
        // Listening for a moment yields a port number that was free; once the probe is closed, a
        // connection to it is refused at once instead of timing out.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return QStringLiteral("http://127.0.0.1:%1/").arg(port);
    }

private:
    // Runs for every piece that arrives, as TCP may split a request anywhere. It returns early,
    // keeping the bytes, until both the headers and the full body are in the buffer.
    void onData(QTcpSocket* socket, QByteArray& buffer)
    {
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request r;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        // "POST /api//get-branch HTTP/1.1" splits into the method, the path and the version;
        // value() gives an empty array where a part is absent.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.path = first.value(1);
        int length = 0;
        for (int i = 1; i < lines.size(); ++i) {
            QByteArray line = lines.at(i);
            if (line.endsWith('\r'))
                line.chop(1);
            const int colon = line.indexOf(':');
            if (colon < 0)
                continue;
            QByteArray value = line.mid(colon + 1);
            // Only leading spaces go. A trailing one is part of what the tests check, as in
            // "Bearer " sent without a token.
            while (value.startsWith(' '))
                value.remove(0, 1);
            const QByteArray name = line.left(colon).toLower();
            r.headers.insert(name, value);
            if (name == "content-length")
                length = value.toInt();
        }
        // The 4 is the blank line's "\r\n\r\n". With end at 100 and a 15-byte body such as
        // {"branch_id":7}, 119 bytes are needed. Without a Content-Length header the length stays
        // 0.
        if (buffer.size() < end + 4 + length)
            return;
        r.body = buffer.mid(end + 4, length);
        buffer.clear();
        m_requests << r;
        const Answer a = m_routes.value(r.path, m_default);
        const QByteArray reason = a.status == 200 ? "OK" : "Error";
        socket->write("HTTP/1.1 " + QByteArray::number(a.status) + " " + reason + "\r\nContent-Type: " +
                      a.contentType + "\r\nContent-Length: " + QByteArray::number(a.body.size()) +
                      "\r\nConnection: close\r\n\r\n" + a.body);
        // Sends what is still waiting to be written before it closes; the disconnected signal then
        // deletes the socket.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    Answer m_default;
    QHash<QByteArray, Answer> m_routes;
    QList<Request> m_requests;
};
