#pragma once

#include <QString>
#include <QVariantMap>

// The answer of a service save or delete, free of the request facade's
// envelopes: done (with the saved or deleted row's id), refused (a rule said
// no; `message` is shown to the user as it stands) or failed (the database
// or the program failed; `message` is the error text).
struct Outcome {
    enum class Kind { Done, Refused, Failed };

    Kind kind = Kind::Failed;
    qint64 id = 0;
    QString message;
    QString notice; // done: what the user is told beside the usual success text (an account made), or empty
    // The disk failed the write (failed: nothing of it was kept) or, done, the
    // book was stopped after it for a failing disk: the clerk must act on it.
    bool diskFailed = false;

    static Outcome done(qint64 id = 0, const QString& message = {}) { return {Kind::Done, id, message, {}, false}; }
    static Outcome refused(const QString& message) { return {Kind::Refused, 0, message, {}, false}; }
    static Outcome failed(const QString& message) { return {Kind::Failed, 0, message, {}, false}; }

    bool isDone() const { return kind == Kind::Done; }
    bool isRefused() const { return kind == Kind::Refused; }
    bool isFailed() const { return kind == Kind::Failed; }

    // A facade envelope {status, error, message, data} read as an outcome:
    // status 200 is done (the id from data.id when present), 409 a refusal,
    // anything else a failure. Only code next to ApiService should need this.
    static Outcome fromEnvelope(const QVariantMap& response)
    {
        const QVariant status = response.value(QStringLiteral("status"));
        const QString message = response.value(QStringLiteral("message")).toString();
        bool okNumber = false;
        const int code = status.toInt(&okNumber);
        if (okNumber && code == 200) {
            const QVariant data = response.value(QStringLiteral("data"));
            const qint64 id = data.toMap().value(QStringLiteral("id")).toLongLong();
            return done(id, message);
        }
        if (okNumber && code == 409)
            return refused(message);
        return failed(message);
    }
};
