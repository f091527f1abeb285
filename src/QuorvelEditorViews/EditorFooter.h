#pragma once

#include <QWidget>

class QAction;
class QPushButton;

namespace Quorvel {

class DeckEditorModel;
class PlainLabel;
class SymbolLabel;

// The deck editor's footer: the outcome of the last save, or else the count of unsaved changes
// and problems; Discard and Save. Save's key works anywhere in the window.
class EditorFooter : public QWidget {
    Q_OBJECT

public:
    // model outlives the footer.
    explicit EditorFooter(DeckEditorModel &model, QWidget *parent = nullptr);

    // Shows what the model and its host say now.
    void refresh();

    // Read by the tests and the gallery.
    // The save's outcome while it shows, else the summary.
    QString text() const;
    QPushButton *saveButton() const { return m_save; }
    QPushButton *discardButton() const { return m_discard; }
    QAction *saveAction() const { return m_saveAction; }

private:
    DeckEditorModel &m_model;
    SymbolLabel *m_message;
    PlainLabel *m_summary;
    QPushButton *m_discard;
    QPushButton *m_save;
    QAction *m_saveAction;
};

} // namespace Quorvel
