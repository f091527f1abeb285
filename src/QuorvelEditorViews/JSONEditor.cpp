/*
 * A modal dialog for editing JSON. It shows a wrapped title, a text field that does not wrap, an
 * error line and the Cancel and Apply buttons. Apply only calls the callback given to setApply and
 * does nothing when none is set. setText escapes hidden characters before showing the text, and
 * text() returns the field as it stands, escapes included. setError both stores the optional and
 * shows or hides the line, so error() and the line's visibility stay in step.
 */
#include "QuorvelEditorViews/JSONEditor.h"

#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/PlainTextField.h"
#include "QuorvelWidgets/ShownText.h"
#include "QuorvelWidgets/SymbolLabel.h"
#include "QuorvelWidgets/TextStyle.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

constexpr int outerPadding = 18;
constexpr int jsonRowSpacing = 10;
constexpr int headingLines = 2;

} // namespace

JSONEditor::JSONEditor(const QString &title, QWidget *parent)
    : QDialog(parent), m_text(new PlainTextField(this)),
      m_errorLabel(new SymbolLabel(QStringLiteral("xmark.octagon.fill"), QString(),
                                   TextStyle::caption, StatusTone::red, this)),
      m_applyButton(new QPushButton(tr("Apply"), this)),
      m_cancelButton(new QPushButton(tr("Cancel"), this))
{
    setWindowTitle(title);
    // Blocks input to the parent's window only, not to the whole application.
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(outerPadding, outerPadding, outerPadding, outerPadding);
    layout->setSpacing(jsonRowSpacing);
    auto *heading = new PlainLabel(title, TextStyle::headline, StatusTone::none, this);
    heading->setObjectName(QStringLiteral("title"));
    // Wrapped, at most two lines and then "…": a title of hundreds of characters made the sheet
    // wider than the screen, with Apply and Cancel beyond its edge.
    heading->setWrapping(headingLines);
    layout->addWidget(heading);
    applyTextStyle(m_text, TextStyle::body, true);
    m_text->setMinimumSize(minimumTextWidth, minimumTextHeight);
    // Long JSON lines scroll sideways instead of wrapping, so each line of the text stays one line
    // on screen.
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setAccessibleName(title);
    // Stretch 1 gives the text field all the height the dialog has beyond its minimum.
    layout->addWidget(m_text, 1);
    m_errorLabel->setObjectName(QStringLiteral("error"));
    // The error line wraps, so a long parser message does not widen the sheet.
    m_errorLabel->textLabel()->setWrapping();
    m_errorLabel->hide();
    layout->addWidget(m_errorLabel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_applyButton);
    layout->addLayout(buttons);
    // Apply is the default button, and Cancel is kept from becoming the default when it takes the
    // focus.
    m_applyButton->setDefault(true);
    m_applyButton->setAutoDefault(true);
    m_cancelButton->setAutoDefault(false);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_applyButton, &QPushButton::clicked, this, [this] {
        if (m_apply)
            m_apply();
    });
}

QString JSONEditor::text() const
{
    return m_text->text();
}

void JSONEditor::setText(const QString &text)
{
    m_text->setText(ShownText::jsonWithHiddenEscaped(text));
}

void JSONEditor::setError(const std::optional<QString> &error)
{
    m_error = error;
    // With no error the text is empty; the line is hidden below anyway.
    m_errorLabel->set(QStringLiteral("xmark.octagon.fill"), error.value_or(QString()),
                      StatusTone::red);
    m_errorLabel->setVisible(error.has_value());
}

} // namespace Quorvel
