#pragma once

#include <chrono>

class QLabel;
class QWidget;

namespace nv {

// The pictures shipped with the program, each scaled to a fixed height with its width
// following the picture, and no space around it.
QLabel* globalIcon(QWidget* parent = nullptr);  // the program's icon above its name in app bars, 28 high
QLabel* barCode(QWidget* parent = nullptr);     // the barcode sign of item search fields, 20 high
QLabel* whatsApp(QWidget* parent = nullptr);    // the chat application's icon, 28 high

// What the barcode beep asks of the machine. Desktops have no vibrator.
class BeepPlatform {
public:
    virtual ~BeepPlatform() = default;
    virtual void playSystemSound(int soundId);
    virtual bool hasVibrator() const { return false; }
    virtual void vibrate(std::chrono::milliseconds duration) {}

    static BeepPlatform& current();
    // Tests put a fake in place; null restores the machine's own.
    static void setCurrent(BeepPlatform* platform);
};

// The sound that confirms an item taken into the basket; returns at once.
void playBarcodeBeep();

}  // namespace nv
