/*
 * Turns a deck's controls into the entities scripts see and moves them across D-Bus as a structure
 * of four strings. The writer and the reader handle the fields in the same order.
 */
#include "QuorvelOutside/ActionEntity.h"

namespace Quorvel {

ActionEntity ActionEntity::from(const Control &control)
{
    ActionEntity entity;
    entity.id = control.id;
    entity.title = control.title.isEmpty() ? control.id : control.title;
    // The switch has no default, so a type outside these three leaves kind empty.
    switch (control.type) {
    case ControlType::button:
        entity.kind = QStringLiteral("Button");
        break;
    case ControlType::toggle:
        entity.kind = QStringLiteral("Switch");
        break;
    case ControlType::metric:
        entity.kind = QStringLiteral("Readout");
        break;
    }
    entity.icon = control.icon.value_or(QString());
    return entity;
}

QList<ActionEntity> ActionEntity::list(const std::optional<Deck> &deck)
{
    QList<ActionEntity> entities;
    if (!deck)
        return entities;
    for (const Control &control : deck->controls)
        entities.append(from(control));
    return entities;
}

QDBusArgument &operator<<(QDBusArgument &argument, const ActionEntity &entity)
{
    argument.beginStructure();
    // The order id, title, kind, icon must match operator>> and the (ssss) signature, or a reader
    // gets its fields swapped.
    argument << entity.id << entity.title << entity.kind << entity.icon;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ActionEntity &entity)
{
    argument.beginStructure();
    argument >> entity.id >> entity.title >> entity.kind >> entity.icon;
    argument.endStructure();
    return argument;
}

} // namespace Quorvel
