#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

namespace Quorvel {

class Banner;
class DeckEditorModel;
class PlainLabel;
class SymbolLabel;

// The deck editor's notices above its cards: editing turned off on the host (with the command
// that turns it on), not connected (with Try Again while the host asks for pairing), and the
// host's actions changed while editing (Load Theirs, Keep Mine). Each says why something can't be
// done, so they stay in sight however far the cards are scrolled; the part hides when none shows.
class EditorBanners : public QWidget {
    Q_OBJECT

public:
    // model outlives the part.
    explicit EditorBanners(DeckEditorModel &model, QWidget *parent = nullptr);

    // Shows what the model and its host say now.
    void refresh();
    // While the host asks for pairing, the not-connected banner offers "Try Again", which calls
    // retry (this computer's own editor saves the host's code again).
    void offerPairingRetry(std::function<void()> retry);
    void copyEditingCommand();

    // Read by the tests.
    Banner *editingOff() const { return m_editingOff; }
    Banner *notConnected() const { return m_notConnected; }
    QString notConnectedText() const;
    QPushButton *retryButton() const { return m_retry; }
    Banner *hostChanged() const { return m_hostChanged; }

private:
    Banner *makeEditingOff();
    Banner *makeNotConnected();
    Banner *makeHostChanged();

    DeckEditorModel &m_model;
    Banner *m_editingOff;
    PlainLabel *m_editingOffTitle;
    PlainLabel *m_editingOffText;
    QPushButton *m_copyCommand;
    Banner *m_notConnected;
    SymbolLabel *m_notConnectedText;
    QPushButton *m_retry;
    std::function<void()> m_onRetry;
    Banner *m_hostChanged;
    SymbolLabel *m_hostChangedText;
};

} // namespace Quorvel
