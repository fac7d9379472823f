#pragma once
// Kxtools: the one-time layout correction of a window at creation and the version text of the caption.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QObject;
class QWidget;

namespace vireth {

// What AdjustFormLayout needs to know of a window besides its controls.
struct FormScaling {
    bool scaled = false; // the window asks to be scaled with its font
    int fontSize = 0;    // point size of the window's font
};

// The frame height the design was made for: the correction moves bottom-anchored controls by the
// difference to the real one.
constexpr int DesignFrameHeight = 27;
// 1/0.923, the enlargement for a scaled window whose font is 9 points.
constexpr double ScaledFormFactor = 1.0834236186348862;
inline const QString ScaledFormError =
    QStringLiteral("DEBUG: Do not use Form scaled if not absolute necessary!");

// The name of the desktop control class that a widget stands in for ("TLabel" for a QLabel,
// "TF1Book" for the sheet grid, ...), matched by the exact class of the widget, never by inheritance;
// empty for classes the correction leaves alone. A widget may name its class in the property
// "vireth_class".
QString ControlClassName(const QObject *object);
// True when the name is one of the first `count` names of the correction's class list (43 or 44).
bool IsListedControlClass(const QString &className, int count);

// Fixes the window's layout once at creation:
//  - a scaled window with a 9-point font grows by ScaledFormFactor (controls, then the window itself);
//  - every bottom-anchored control of a listed class moves by DesignFrameHeight - frameHeight();
//  - a scaled window is then refused with std::runtime_error(ScaledFormError).
// frameHeight() gives the window's outer height less its client height at the moment of the call.
void AdjustFormLayout(QWidget &form, const FormScaling &scaling, const std::function<int()> &frameHeight);

// The "FileVersion" of a version resource: `translation` is the resource's translation value (a list of
// 16-bit language and code-page pairs, little-endian); `query` answers a string path such as
// "\StringFileInfo\0c0704e4\FileVersion" (nullopt when absent). Empty text without a translation,
// "No Version" when the string is missing.
QString FileVersionFromResource(const QByteArray &translation,
                                const std::function<std::optional<QString>(const QString &)> &query);

// The version text of an executable file: empty when it has no version information, "No Version" when
// the information holds no file version. Where executables carry no version resource, the running
// program answers with the version it was built as, and other files have none.
QString GetFileVersionText(const QString &path);
QString GetProgramVersion();
// caption + " V" + version, or the caption unchanged when the version text is empty.
QString AppendVersion(const QString &caption);

} // namespace vireth
