#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Round_Button.H>

#include "fltk/look.h"
#include "fltk/screen_scale.h"
#include "ui/controls.h"
#include "ui/form_rules.h"
#include "ui/layout.h"
#include "ui/main_window.h"

class Fl_Widget;

namespace tovirel::fltk {

// What the form's own widgets report to it.
class FormEvents {
public:
    // Tab, Esc and the arrows; true when the form used the key.
    virtual bool keyPressed() = 0;
    virtual void backgroundDoubleClicked(ui::ControlId id) = 0;
    virtual void activated(Fl_Widget* widget) = 0;
    // A list box's entry chosen from its menu.
    virtual void itemChosen(Fl_Widget* box) = 0;
    // Enter pressed in a list box's text, or the text left; `edited` when typed into since.
    virtual void textEntered(Fl_Widget* box, bool edited) = 0;

protected:
    ~FormEvents() = default;
};

// The main window realized from the layout table over FLTK widgets, scaled from
// 96 DPI to the desktop's. The port box lists the ports the system gives.
class Form : public ui::Controls, private FormEvents, private ui::FocusableControls {
public:
    Form(ScreenScale scale, std::vector<ui::ListedPort> ports);
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    void attach(ui::MainWindow* behaviour) { behaviour_ = behaviour; }
    Fl_Double_Window& window() { return *window_; }

    // Shows the window; the show handler runs once it is on the screen.
    void show();
    // Ends the event loop the way the window's close button does.
    void close();

    std::string text(ui::ControlId id) const override;
    void setText(ui::ControlId id, std::string_view text) override;
    void setEnabled(ui::ControlId id, bool enabled) override;
    bool enabled(ui::ControlId id) const override;
    void setVisible(ui::ControlId id, bool visible) override;
    bool visible(ui::ControlId id) const override;
    void setTextColour(ui::ControlId id, ui::SystemColour colour) override;
    int selectedIndex(ui::ControlId id) const override;
    void setSelectedIndex(ui::ControlId id, int index) override;
    void placeWindow(int left, int top) override;
    void setTicking(bool on) override;
    void callSoon() override;

private:
    bool keyPressed() override;
    void backgroundDoubleClicked(ui::ControlId id) override;
    void activated(Fl_Widget* widget) override;
    void itemChosen(Fl_Widget* box) override;
    void textEntered(Fl_Widget* box, bool edited) override;
    static void tick(void* form);
    static void showWaitingMessages(void* form);

    void createChildren(ui::ControlId parent);
    Fl_Widget* createControl(const ui::ControlLayout& entry);
    Fl_Widget* createWidget(const ui::ControlLayout& entry);
    Fl_Widget* createPortBox(const ui::Rect& at, const FltkFont& font, Fl_Color textColour);
    void createRadioItems(const ui::ControlLayout& entry);
    Fl_Widget* widgetOf(ui::ControlId id) const { return widgets_[static_cast<std::size_t>(id)]; }
    std::optional<ui::ControlId> idOf(const Fl_Widget* widget) const;

    ui::Rect windowBounds(ui::ControlId id) const;
    Fl_Color backgroundOf(ui::ControlId id) const;
    Fl_Color textColourOf(ui::ControlId id) const;
    void showCaption(ui::ControlId id);

    Fl_Widget* focusTarget(ui::ControlId id) const;
    bool canFocus(ui::ControlId id) const override;
    std::optional<ui::ControlId> focusedTabStop() const;
    void focusOn(std::optional<ui::ControlId> id);
    void moveFocus(bool forward);
    void keepFocusVisible(ui::ControlId leaving, bool hadFocus);

    void runWindowShown();

    ScreenScale scale_;
    std::vector<ui::ListedPort> ports_;
    // The list's entries as FLTK draws them, and its menu over them.
    std::vector<std::string> portLabels_;
    std::vector<Fl_Menu_Item> portItems_;
    ui::MainWindow* behaviour_ = nullptr;
    bool shownHandlerRan_ = false;
    std::unique_ptr<Fl_Double_Window> window_;
    std::array<Fl_Widget*, ui::kControlCount> widgets_{};
    std::array<std::string, ui::kControlCount> captions_{};
    ui::TextColours textColours_;
    std::vector<Fl_Round_Button*> radioItems_;
};

}  // namespace tovirel::fltk
