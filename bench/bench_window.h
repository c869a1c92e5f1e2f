#pragma once

// The program's window as a signed-in user has it: a root navigator whose
// stack starts at the dashboard, with its own preference file. A screen is
// opened on top of the dashboard as the side menu opens it, and timed until
// it has been laid out and painted; closing it is left out of the timing.

#include <benchmark/benchmark.h>

#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>

class Navigator;

namespace Bench {

class ShellWindow {
public:
    ShellWindow();
    ~ShellWindow();
    ShellWindow(const ShellWindow&) = delete;
    ShellWindow& operator=(const ShellWindow&) = delete;

    Navigator* navigator() const { return m_nav; }
    QWidget* window() { return &m_window; }

    // Pushes what `make` builds, lets the window lay it out and paints the
    // whole window once; `ready` (when given) is waited for before the paint.
    void open(const std::function<QWidget*()>& make, const std::function<bool(QWidget*)>& ready = {});
    // Closes the top screen back to the one below and settles.
    void closeTop();

    // Times `make` opened and closed again, as above.
    void timeOpens(benchmark::State& state, const std::function<QWidget*()>& make,
                   const std::function<bool(QWidget*)>& ready = {});

private:
    QTemporaryDir m_dir;
    QWidget m_window;
    Navigator* m_nav = nullptr;
};

} // namespace Bench
