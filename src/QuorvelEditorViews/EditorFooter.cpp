#include "QuorvelEditorViews/EditorFooter.h"

#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelEditorViews/EditorScreenText.h"
#include "QuorvelWidgets/FieldNote.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/ProminentButton.h"
#include "QuorvelWidgets/ShownText.h"
#include "QuorvelWidgets/SymbolLabel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>

namespace Quorvel {

namespace {

constexpr int footerSpacing = 10;
constexpr int footerHorizontal = 20;
constexpr int footerVertical = 12;
constexpr int messageLines = 2;

} // namespace

EditorFooter::EditorFooter(DeckEditorModel &model, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(footerHorizontal, footerVertical, footerHorizontal, footerVertical);
    row->setSpacing(footerSpacing);
    m_message = new SymbolLabel(QString(), QString(), TextStyle::callout, StatusTone::green, this);
    m_message->setObjectName(QStringLiteral("saveMessage"));
    m_message->textLabel()->setWrapping(messageLines);
    m_summary = new PlainLabel(QString(), TextStyle::callout, StatusTone::secondary, this);
    m_summary->setObjectName(QStringLiteral("summary"));
    row->addWidget(m_message, 1);
    row->addWidget(m_summary, 1);
    m_discard = new QPushButton(tr("Discard"), this);
    m_discard->setAutoDefault(false);
    connect(m_discard, &QPushButton::clicked, &m_model, &DeckEditorModel::discardChanges);
    row->addWidget(m_discard);
    m_save = new ProminentButton(QString(), this);
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setAutoDefault(false);
    row->addWidget(m_save);
    m_saveAction = new QAction(this);
    m_saveAction->setShortcut(QKeySequence::Save);
    m_saveAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_saveAction);
    const auto save = [this] {
        // A field with the keys that holds what it can't take yet ("-" or "1e" on the way to a
        // number) refuses the save: saving would say "Saved" beside a field showing what was not.
        // A click on Save has left the field first, which then shows what it holds in force.
        if (QLineEdit *field = qobject_cast<QLineEdit *>(window()->focusWidget());
            field && !field->hasAcceptableInput()) {
            FieldNote::show(field, field->mapToGlobal(QPoint(0, field->height() + 2)),
                            EditorScreenText::unfinishedField());
            return;
        }
        if (m_model.canSave())
            m_model.save();
    };
    connect(m_saveAction, &QAction::triggered, this, save);
    connect(m_save, &QPushButton::clicked, this, save);
}

void EditorFooter::refresh()
{
    const QString host = m_model.client().hostName();
    const auto &message = m_model.saveMessage();
    m_message->setVisible(message.has_value());
    // The summary keeps its place beside the buttons, so that they keep their width; before the
    // deck arrives there is nothing to say of it: neither a title nor changes.
    m_summary->setVisible(!message);
    if (message)
        m_message->set(message->ok ? QStringLiteral("checkmark.circle.fill")
                                   : QStringLiteral("xmark.octagon.fill"),
                       message->text, message->ok ? StatusTone::green : StatusTone::red);
    else if (!m_model.hasDeck())
        m_summary->setText(QString());
    else
        m_summary->setText(EditorScreenText::summary(
            m_model.unsavedChangeCount(), m_model.problemCount(), m_model.deckNameProblems(), host,
            m_model.hostChangedWhileEditing()));
    m_discard->setEnabled(m_model.unsavedChangeCount() > 0 && !m_model.saving());
    m_save->setText(ShownText::forButton(EditorScreenText::saveLabel(m_model.saving(), host)));
    const bool canSave = m_model.canSave();
    m_save->setEnabled(canSave);
    m_saveAction->setEnabled(canSave);
}

QString EditorFooter::text() const
{
    return m_message->isVisibleTo(this) ? m_message->text() : m_summary->text();
}

} // namespace Quorvel
