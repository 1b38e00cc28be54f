#pragma once
// The pictures of the main view's buttons, drawn: a normal and a greyed one each.
#include <QIcon>

namespace rvzconsole {

QIcon ButtonIcon(int controlId, bool disabled);

}  // namespace rvzconsole
