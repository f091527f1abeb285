#pragma once

#include <QList>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace Quorvel {

class DeckEditorModel;
class PlainLabel;

// What the editor shows for a deck without actions: what actions are, Add Action, and ideas from
// what the host has, each with its own Add.
class EmptyDeckView : public QWidget {
    Q_OBJECT

public:
    // model outlives the view.
    explicit EmptyDeckView(DeckEditorModel &model, QWidget *parent = nullptr);

    // Shown while the model shows an empty deck, with the ideas the host's catalog gives now.
    void refresh();
    QList<QPushButton *> ideaButtons() const;

private:
    void makeIdeas();

    DeckEditorModel &m_model;
    PlainLabel *m_title;
    QPushButton *m_add;
    QWidget *m_ideas;
    PlainLabel *m_ideasCaption;
    QVBoxLayout *m_ideasList;
};

} // namespace Quorvel
