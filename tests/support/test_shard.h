#pragma once

// A test program that CTest runs as several shards side by side (see
// kestro_sharded_test in tests/CMakeLists.txt): each shard runs its share of
// the program's rows, counted in the order QtTest runs them across all its
// functions, and skips the others. Its share comes from an environment
// variable, "k/n"; unset, the one shard is the whole program.

#include <QByteArray>
#include <QList>
#include <QtGlobal>

class TestShard {
public:
    // Rows go round the shards, or, with FirstForLongRows, the rows asked for
    // as long ones (a wait on the wall clock, the point of their test) have
    // the first shard to themselves and the others go round the rest.
    enum Layout { Even, FirstForLongRows };

    explicit TestShard(const char* variable, Layout layout = Even) : m_layout(layout)
    {
        const QList<QByteArray> share = qgetenv(variable).split('/');
        if (share.size() == 2) {
            m_count = qMax(1, share.at(1).toInt());
            m_index = qBound(0, share.at(0).toInt(), m_count - 1);
        }
    }

    // Whether the row about to run is this shard's: asked once per row, from init().
    bool takesNextRow(bool longRow = false)
    {
        if (m_count == 1)
            return true;
        if (m_layout == Even)
            return m_next++ % m_count == m_index;
        if (longRow)
            return m_index == 0;
        return m_next++ % (m_count - 1) + 1 == m_index;
    }

private:
    Layout m_layout;
    int m_index = 0;
    int m_count = 1;
    int m_next = 0;
};
