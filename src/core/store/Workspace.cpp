/*
 * Only the QObject parent is set here; every record keeps its member initializers.
 */
#include "Workspace.h"

Workspace::Workspace(QObject *parent)
    : QObject(parent)
{
}
