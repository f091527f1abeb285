#include "Quorvel/WindowTable.h"

#include "Platform/Text/OutsideText.h"
#include "Quorvel/AppLogging.h"

namespace Quorvel {

WindowTable::WindowTable(QObject *parent) : QObject(parent) {}

namespace {

// A window goes as it goes when the user closes it: hidden first, while it is whole, so that its
// own hiding runs (keeping its place for next time, ending an edit under way). Deleted while
// shown, Qt hides it only from QWidget's destructor, after the window's own part is gone: its
// own hiding is skipped, and a field losing the keys then calls back into what is half gone.
void dispose(QWidget *window)
{
    if (!window)
        return;
    window->hide();
    delete window;
}

} // namespace

WindowTable::~WindowTable()
{
    for (const QPointer<QWidget> &window : std::as_const(m_windows))
        dispose(window.data());
}

void WindowTable::setFactory(const QString &id, Factory factory)
{
    m_factories.insert(id, std::move(factory));
}

QWidget *WindowTable::open(const QString &id, const QString &title)
{
    QWidget *window = m_windows.value(id);
    if (!window) {
        const auto factory = m_factories.constFind(id);
        if (factory == m_factories.cend()) {
            qCInfo(lcApp) << "No window can be opened for" << OutsideText::forLog(id)
                          << "in this version";
            emit opened(id, nullptr);
            return nullptr;
        }
        window = (*factory)();
        if (!title.isEmpty())
            window->setWindowTitle(title);
        m_windows.insert(id, window);
    }
    window->show();
    // Minimised, it would stay out of sight.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
    emit opened(id, window);
    return window;
}

void WindowTable::forget(const QString &id)
{
    dispose(m_windows.take(id).data());
}

} // namespace Quorvel
