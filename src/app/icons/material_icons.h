#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QStringList>

class QWidget;

/// The Material Design icons compiled into the program (round style, plus the outlined forms
/// named "*_outlined", and the write icon "edit_square" from Material Symbols), by name: the file name without ".svg",
/// for example "home", "home_outlined", "delete", "settings", "add", "photo_camera". resources/icons/icons.txt lists
/// them.
QStringList materialIconNames();
bool hasMaterialIcon(const QString& name);

/// The icon tinted in color, size x size logical pixels, rendered at the device pixel ratio
/// (the pixmap carries that ratio). Cached per name, colour, size and ratio. An unknown name
/// gives a transparent pixmap of the same size.
QPixmap materialIcon(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 1.0);
/// The same at the pixel ratio of the screen the widget is on.
QPixmap materialIcon(const QString& name, const QColor& color, int size, const QWidget* widget);
/// An icon for buttons and actions: color when enabled, disabledColor when disabled.
QIcon materialQIcon(const QString& name, const QColor& color, const QColor& disabledColor, int size,
                    qreal devicePixelRatio = 1.0);
