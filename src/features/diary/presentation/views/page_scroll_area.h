#pragma once

class QScrollArea;
class QString;

/// The vertical scroll area a page puts its content in inside the shell: no frame, no
/// horizontal scrolling, content resized to its width, and transparent, so the shell's painted
/// backdrop shows through.
QScrollArea* makePageScrollArea(const QString& objectName);
