/*
 * Titles, opens and applies a JSON editing sheet for one action row. open encodes the control as
 * pretty JSON into a self-deleting JSONEditor whose apply callback passes the row id and text to
 * apply. apply checks that the row is still in the model, decodes the text, and writes it with
 * setControl, or else returns the error text to show. open also reports the sheet as opened to the
 * model's sheet tracker, and as closed when it finishes.
 */
#include "QuorvelEditorViews/ControlJSONSheet.h"

#include "QuorvelClientUI/Editor/DeckEditorModel.h"
#include "QuorvelCore/Model/WireCodec.h"
#include "QuorvelEditorViews/JSONEditor.h"
#include "QuorvelWidgets/ShownText.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace Quorvel {

QString ControlJSONSheet::title(const Control &control)
{
    if (control.title.isEmpty())
        return QCoreApplication::translate("ControlJSONSheet", "Edit action as JSON");
    return QCoreApplication::translate("ControlJSONSheet", "Edit %1 as JSON")
        .arg(ShownText::oneLineShown(control.title));
}

QString ControlJSONSheet::goneText()
{
    return QCoreApplication::translate(
        "ControlJSONSheet",
        "This action is no longer in the editor (the actions were reloaded or it was removed), "
        "so there is nothing to apply this to.");
}

JSONEditor *ControlJSONSheet::open(DeckEditorModel &model, const QUuid &rowID,
                                   const Control &control, QWidget *parent)
{
    auto *sheet = new JSONEditor(title(control), parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    const std::optional<QByteArray> bytes = WireCodec::prettyEncoder(true).encode(control);
    // If encoding fails, the sheet opens empty.
    sheet->setText(bytes ? QString::fromUtf8(*bytes) : QString());
    // Guards against the model being destroyed while the sheet is open; applying then shows the
    // gone text instead of touching the model.
    QPointer<DeckEditorModel> guardedModel(&model);
    sheet->setApply([guardedModel, rowID, sheet] {
        if (!guardedModel) {
            sheet->setError(goneText());
            return;
        }
        const std::optional<QString> error = apply(*guardedModel, rowID, sheet->text());
        // A success passes an empty error, which clears the error line. Only a success accepts the
        // sheet; a failure keeps it open with the text so it can be fixed.
        sheet->setError(error);
        if (!error)
            sheet->accept();
    });
    model.sheets().sheetOpened();
    // The connection's context is the model, so it is dropped if the model goes; the guard covers
    // a finish during that teardown.
    QObject::connect(sheet, &JSONEditor::finished, &model, [guardedModel] {
        if (guardedModel)
            guardedModel->sheets().sheetClosed();
    });
    sheet->open();
    return sheet;
}

std::optional<QString> ControlJSONSheet::apply(DeckEditorModel &model, const QUuid &rowID,
                                               const QString &text)
{
    const QList<EditableControl> &rows = model.items();
    // A linear search by id, because the row's position may have changed since the sheet opened.
    const bool present =
        std::any_of(rows.cbegin(), rows.cend(),
                    [&rowID](const EditableControl &row) { return row.id == rowID; });
    if (!present)
        return goneText();
    QString error;
    const std::optional<Control> decoded =
        WireCodec::decoder().decode<Control>(text.toUtf8(), &error);
    // The decoder's message follows invalidPrefix, which gives the error line its lead-in.
    if (!decoded)
        return invalidPrefix + error;
    model.setControl(rowID, *decoded);
    return std::nullopt;
}

} // namespace Quorvel
