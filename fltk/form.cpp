#include "fltk/form.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <utility>

#include "fltk/look.h"
#include "fltk/icon_image.h"

namespace tovirel::fltk {
namespace {

using ui::ControlId;
using ui::ControlKind;
using ui::SystemColour;

constexpr const char* kWindowClass = "tovirel";

void activatedCallback(Fl_Widget* widget, void* events) { static_cast<FormEvents*>(events)->activated(widget); }

void chosenCallback(Fl_Widget* menu, void* events) { static_cast<FormEvents*>(events)->itemChosen(menu->parent()); }

// Cleared before the form hears of it: a message box the text leads to
// takes the focus, and the box's text must not count as left twice.
void enteredCallback(Fl_Widget* input, void* events) {
    const bool edited = input->changed() != 0;
    input->clear_changed();
    static_cast<FormEvents*>(events)->textEntered(input->parent(), edited);
}

constexpr double kTickSeconds = 1.0;

// Panels and the window: keys the focused control leaves go to the form,
// and a press on no child may be a double click on the background.
template <class Base>
class Container : public Base {
public:
    Container(FormEvents& events, ControlId id, int x, int y, int w, int h)
        : Base(x, y, w, h), events_(events), id_(id) {
        Base::end();
    }

    int handle(int event) override {
        if (event == FL_KEYBOARD && events_.keyPressed()) return 1;
        // With nothing focused, keys reach the window as shortcuts.
        const bool window = Base::parent() == nullptr;
        if (event == FL_SHORTCUT && window && !Fl::focus() && events_.keyPressed()) return 1;
        if (event != FL_PUSH) return Base::handle(event);
        if (Base::handle(event)) return 1;
        if (Fl::event_clicks() > 0) events_.backgroundDoubleClicked(id_);
        return 1;
    }

private:
    FormEvents& events_;
    ControlId id_;
};

using Panel = Container<Fl_Group>;
using FormWindow = Container<Fl_Double_Window>;

// A frame with its caption set into the top line.
class RadioGroup : public Panel {
public:
    RadioGroup(FormEvents& events, ControlId id, int x, int y, int w, int h, int captionIndent)
        : Panel(events, id, x, y, w, h), captionIndent_(captionIndent) {}

    void draw() override {
        fl_color(color());
        fl_rectf(x(), y(), w(), h());
        fl_font(labelfont(), labelsize());
        const int captionHeight = fl_height();
        fl_draw_box(FL_ENGRAVED_FRAME, x(), y() + captionHeight / 2, w(), h() - captionHeight / 2, color());
        int captionWidth = 0, unusedHeight = 0;
        fl_measure(label(), captionWidth, unusedHeight, 1);
        const int left = x() + captionIndent_;
        fl_color(color());
        fl_rectf(left, y(), captionWidth + 2, captionHeight);
        fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
        fl_draw(label(), left + 1, y(), captionWidth, captionHeight, FL_ALIGN_LEFT | FL_ALIGN_INSIDE, nullptr, 1);
        draw_children();
    }

private:
    int captionIndent_;
};

// A caption drawn from the label's left edge, as a Windows label draws it:
// FLTK indents a left-aligned label three pixels, which put the end of a
// caption past the box sized to it.
class Label : public Fl_Box {
public:
    Label(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {}

    void draw() override {
        draw_box();
        draw_label(x(), y(), w(), h(), align());
    }
};

// While it is not being typed in, a path too long for the box shows its
// end after an ellipsis: the end tells ttyUSB0 from ttyUSB1. FLTK's input
// would show whatever its scrolling last left in view.
class PortBox : public Fl_Input_Choice {
public:
    PortBox(int x, int y, int w, int h) : Fl_Input_Choice(x, y, w, h) {}

    void draw() override {
        Fl_Input* field = input();
        // A partial redraw of the input would leave the ellipsis in place.
        if (field->damage() != 0) field->damage(FL_DAMAGE_ALL);
        Fl_Input_Choice::draw();
        if (Fl::focus() == field) return;
        // The input's own inset: its text starts one pixel in.
        const int left = field->x() + 1, width = field->w() - 2;
        fl_font(field->textfont(), field->textsize());
        const std::string shown = endThatFits(field->value(), width);
        if (shown == field->value()) return;
        draw_box(field->box(), field->x(), field->y(), field->w(), field->h(), field->color());
        fl_color(active_r() ? field->textcolor() : fl_inactive(field->textcolor()));
        fl_push_clip(field->x(), field->y(), field->w(), field->h());
        fl_draw(shown.c_str(), left, field->y(), width, field->h(), FL_ALIGN_LEFT | FL_ALIGN_INSIDE, nullptr, 0);
        fl_pop_clip();
    }
};

// The whole path on hovering over the port box.
void showWholePath(Fl_Input_Choice& box) {
    const char* path = box.value();
    box.input()->copy_tooltip(path[0] == '\0' ? nullptr : path);
}

bool isList(ControlKind kind) { return kind == ControlKind::PickList || kind == ControlKind::EditableList; }
bool isTextEntry(ControlKind kind) { return kind == ControlKind::Edit || isList(kind); }

// The font and colour of what is typed or chosen in a text box or a list.
struct TextLook {
    FltkFont font;
    Fl_Color colour;
};

template <class Widget>
void showTextIn(Widget& widget, const TextLook& look) {
    widget.textfont(look.font.face);
    widget.textsize(look.font.size);
    widget.textcolor(look.colour);
}

// Children are cut at their panel's edges, as Windows cuts them.
Fl_Widget* createPanel(FormEvents& events, ControlId id, const ui::Rect& at) {
    auto* panel = new Panel(events, id, at.left, at.top, at.width, at.height);
    panel->box(FL_THIN_UP_BOX);
    panel->clip_children(1);
    return panel;
}

Fl_Widget* createRadioGroup(FormEvents& events, ControlId id, const ui::Rect& at, int captionIndent) {
    auto* group = new RadioGroup(events, id, at.left, at.top, at.width, at.height, captionIndent);
    group->align(FL_ALIGN_INSIDE | FL_ALIGN_TOP_LEFT);
    group->clip_children(1);
    return group;
}

Fl_Widget* createLabel(ControlId id, const ui::Rect& at) {
    auto* label = new Label(at.left, at.top, at.width, at.height);
    label->box(ui::layoutOf(id).colour == SystemColour::Inherit ? FL_NO_BOX : FL_FLAT_BOX);
    label->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE);
    return label;
}

Fl_Widget* createButton(FormEvents& events, const ui::Rect& at) {
    auto* button = new Fl_Button(at.left, at.top, at.width, at.height);
    button->callback(activatedCallback, &events);
    return button;
}

Fl_Widget* createEdit(const ui::ControlLayout& entry, const ui::Rect& at, const TextLook& look) {
    Fl_Input* input = entry.readOnly ? new Fl_Output(at.left, at.top, at.width, at.height)
                                     : new Fl_Input(at.left, at.top, at.width, at.height);
    // FLTK 1.3 counts characters here, not bytes; what the program puts in
    // the box is never cut.
    if (entry.maxCharacters > 0) input->maximum_size(static_cast<int>(entry.maxCharacters));
    showTextIn(*input, look);
    return input;
}

Fl_Widget* createPickList(const ui::ControlLayout& entry, const ui::Rect& at, const TextLook& look) {
    auto* choice = new Fl_Choice(at.left, at.top, at.width, at.height);
    choice->box(FL_DOWN_BOX);
    choice->down_box(FL_BORDER_BOX);
    for (std::string_view item : entry.items) choice->add(fltkLabel(item, false).c_str());
    showTextIn(*choice, look);
    return choice;
}

}  // namespace

Form::Form(ScreenScale scale, std::vector<ui::ListedPort> ports) : scale_(scale), ports_(std::move(ports)) {
    prepareLook();
    const ui::ControlLayout& form = ui::layoutOf(ControlId::MainForm);
    Fl_Group::current(nullptr);
    FormEvents& events = *this;
    window_ = std::make_unique<FormWindow>(events, ControlId::MainForm, form.bounds.left, form.bounds.top,
                                           scale_(form.bounds.width), scale_(form.bounds.height));
    window_->size_range(window_->w(), window_->h(), window_->w(), window_->h());
    window_->color(backgroundOf(ControlId::MainForm));
    window_->xclass(kWindowClass);
    window_->callback([](Fl_Widget* window, void*) {
        // Esc is the power button's, never the window's close.
        if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
        window->hide();
    });
    const IconImage& icon = programIcon();
    if (!icon.rgba.empty()) {
        const Fl_RGB_Image image(icon.rgba.data(), icon.width, icon.height, 4);
        window_->icon(&image);
    }
    widgets_[0] = window_.get();
    setText(ControlId::MainForm, form.caption);
    createChildren(ControlId::MainForm);
}

Form::~Form() {
    Fl::remove_timeout(tick, this);
    Fl::remove_timeout(showWaitingMessages, this);
}

// FLTK draws later children over earlier ones: the bottom one goes first.
void Form::createChildren(ControlId parent) {
    std::vector<ControlId> children = ui::childrenTopFirst(parent);
    auto* group = static_cast<Fl_Group*>(widgetOf(parent));
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        const ui::ControlLayout& entry = ui::layoutOf(*child);
        Fl_Widget* widget = createControl(entry);
        group->add(widget);
        if (!entry.visible) widget->hide();
        if (entry.kind == ControlKind::Panel) createChildren(entry.id);
    }
}

Fl_Widget* Form::createControl(const ui::ControlLayout& entry) {
    Fl_Group::current(nullptr);
    Fl_Widget* widget = createWidget(entry);
    widgets_[static_cast<std::size_t>(entry.id)] = widget;
    const FltkFont font = fltkFont(ui::fontOf(entry.id), scale_);
    widget->labelfont(font.face);
    widget->labelsize(font.size);
    widget->labelcolor(textColourOf(entry.id));
    if (!isTextEntry(entry.kind)) widget->color(backgroundOf(entry.id));
    if (entry.kind == ControlKind::RadioGroup) createRadioItems(entry);
    if (!entry.caption.empty()) setText(entry.id, entry.caption);
    if (isList(entry.kind) || entry.kind == ControlKind::RadioGroup) setSelectedIndex(entry.id, entry.selectedIndex);
    return widget;
}

Fl_Widget* Form::createWidget(const ui::ControlLayout& entry) {
    const ui::Rect at = windowBounds(entry.id);
    const TextLook look{fltkFont(ui::fontOf(entry.id), scale_), textColourOf(entry.id)};
    FormEvents& events = *this;
    switch (entry.kind) {
        case ControlKind::Panel: return createPanel(events, entry.id, at);
        case ControlKind::RadioGroup: return createRadioGroup(events, entry.id, at, scale_(8));
        case ControlKind::Label: return createLabel(entry.id, at);
        case ControlKind::Button: return createButton(events, at);
        case ControlKind::Edit: return createEdit(entry, at, look);
        case ControlKind::PickList: return createPickList(entry, at, look);
        case ControlKind::EditableList: return createPortBox(at, look.font, look.colour);
        case ControlKind::Form: break;
    }
    return nullptr;
}

// The list shows what each port is; a choice puts its name in the box.
Fl_Widget* Form::createPortBox(const ui::Rect& at, const FltkFont& font, Fl_Color textColour) {
    auto* box = new PortBox(at.left, at.top, at.width, at.height);
    showTextIn(*box, {font, textColour});
    Fl_Menu_Button& menu = *box->menubutton();
    menu.clear_visible_focus();
    menu.textfont(font.face);
    menu.textsize(font.size);
    // A typed name is taken on Enter or when the box is left; a choice
    // from the menu at once.
    FormEvents& events = *this;
    menu.callback(chosenCallback, &events);
    box->input()->when(FL_WHEN_ENTER_KEY_ALWAYS | FL_WHEN_RELEASE);
    box->input()->callback(enteredCallback, &events);
    for (const ui::ListedPort& port : ports_) portLabels_.push_back(fltkLabel(port.shown, true));
    portItems_.assign(portLabels_.size() + 1, Fl_Menu_Item{});
    for (std::size_t i = 0; i < portLabels_.size(); ++i) portItems_[i].text = portLabels_[i].c_str();
    menu.menu(portItems_.data());
    return box;
}

void Form::createRadioItems(const ui::ControlLayout& entry) {
    auto* group = static_cast<Fl_Group*>(widgetOf(entry.id));
    const ui::Rect origin = windowBounds(entry.id);
    for (std::size_t i = 0; i < entry.items.size(); ++i) {
        const ui::Rect at = ui::radioItemBounds(entry.id, i);
        auto* item = new Fl_Round_Button(origin.left + scale_(at.left), origin.top + scale_(at.top), scale_(at.width),
                                         scale_(at.height));
        item->type(FL_RADIO_BUTTON);
        item->copy_label(fltkLabel(entry.items[i], false).c_str());
        item->labelfont(group->labelfont());
        item->labelsize(group->labelsize());
        item->labelcolor(group->labelcolor());
        item->selection_color(FL_FOREGROUND_COLOR);
        group->add(item);
        radioItems_.push_back(item);
    }
}

std::optional<ControlId> Form::idOf(const Fl_Widget* widget) const {
    const auto found = std::find(widgets_.begin(), widgets_.end(), widget);
    if (widget == nullptr || found == widgets_.end()) return std::nullopt;
    return static_cast<ControlId>(found - widgets_.begin());
}

// FLTK places every widget within its window; the table places it within
// its parent. Edges are scaled, so neighbours still meet.
ui::Rect Form::windowBounds(ControlId id) const {
    int left = 0, top = 0;
    for (ControlId at = id; at != ControlId::MainForm; at = ui::layoutOf(at).parent) {
        left += ui::layoutOf(at).bounds.left;
        top += ui::layoutOf(at).bounds.top;
    }
    const ui::Rect& laidOut = ui::layoutOf(id).bounds;
    if (id == ControlId::MainForm) return {scale_(laidOut.left), scale_(laidOut.top), scale_(laidOut.width), scale_(laidOut.height)};
    return {scale_(left), scale_(top), scale_(left + laidOut.width) - scale_(left), scale_(top + laidOut.height) - scale_(top)};
}

Fl_Color Form::backgroundOf(ControlId id) const { return fltkColour(ui::backgroundOf(id)); }

Fl_Color Form::textColourOf(ControlId id) const { return fltkColour(textColours_.of(id)); }

void Form::show() {
    window_->show();
    Fl::add_timeout(0.0, [](void* form) { static_cast<Form*>(form)->runWindowShown(); }, this);
}

void Form::runWindowShown() {
    if (shownHandlerRan_ || behaviour_ == nullptr) return;
    shownHandlerRan_ = true;
    behaviour_->windowShown();
}

void Form::close() {
    // An open drop-down list runs a loop of its own that shows its menu
    // again until a key or a click ends it; Esc is that key.
    if (Fl_Window* menu = Fl::grab(); menu != nullptr && menu->menu_window()) {
        Fl::e_keysym = FL_Escape;
        menu->handle(FL_KEYBOARD);
    }
    while (Fl_Window* open = Fl::first_window()) open->hide();
}

std::string Form::text(ControlId id) const {
    const Fl_Widget* widget = widgetOf(id);
    switch (ui::layoutOf(id).kind) {
        case ControlKind::Edit: return static_cast<const Fl_Input*>(widget)->value();
        case ControlKind::EditableList: return static_cast<const Fl_Input_Choice*>(widget)->value();
        case ControlKind::PickList: {
            const int index = selectedIndex(id);
            return index < 0 ? std::string() : std::string(ui::layoutOf(id).items[static_cast<std::size_t>(index)]);
        }
        default: return captions_[static_cast<std::size_t>(id)];
    }
}

void Form::setText(ControlId id, std::string_view text) {
    Fl_Widget* widget = widgetOf(id);
    const std::string value(text);
    switch (ui::layoutOf(id).kind) {
        case ControlKind::Edit: static_cast<Fl_Input*>(widget)->value(value.c_str()); return;
        case ControlKind::EditableList: {
            auto* box = static_cast<Fl_Input_Choice*>(widget);
            box->value(value.c_str());
            // Its end in view when typed in.
            box->input()->position(box->input()->size());
            showWholePath(*box);
            box->redraw();
            return;
        }
        case ControlKind::PickList: {
            const auto items = ui::layoutOf(id).items;
            const auto found = std::find(items.begin(), items.end(), text);
            setSelectedIndex(id, found == items.end() ? -1 : static_cast<int>(found - items.begin()));
            return;
        }
        default: break;
    }
    captions_[static_cast<std::size_t>(id)] = value;
    if (id == ControlId::MainForm) {
        widget->copy_label(value.c_str());
        return;
    }
    showCaption(id);
}

void Form::showCaption(ControlId id) {
    Fl_Widget* widget = widgetOf(id);
    const std::string label =
        fltkLabel(captions_[static_cast<std::size_t>(id)], ui::layoutOf(id).kind == ControlKind::Button);
    widget->copy_label(label.c_str());
    if (ui::layoutOf(id).kind != ControlKind::Label) return;
    fl_font(widget->labelfont(), widget->labelsize());
    int width = 0, height = 0;
    fl_measure(label.c_str(), width, height, 1);
    widget->size(ui::labelWidth(width, windowBounds(id).width), widget->h());
    if (widget->parent() != nullptr) widget->parent()->redraw();
}

void Form::setEnabled(ControlId id, bool enabled) {
    Fl_Widget* widget = widgetOf(id);
    const bool hadFocus = widget->contains(Fl::focus());
    if (enabled) {
        widget->activate();
    } else {
        widget->deactivate();
        keepFocusVisible(id, hadFocus);
    }
}

bool Form::enabled(ControlId id) const { return widgetOf(id)->active() != 0; }

void Form::setVisible(ControlId id, bool visible) {
    Fl_Widget* widget = widgetOf(id);
    const bool hadFocus = widget->contains(Fl::focus());
    if (visible) {
        widget->show();
    } else {
        widget->hide();
        keepFocusVisible(id, hadFocus);
    }
}

bool Form::visible(ControlId id) const { return widgetOf(id)->visible() != 0; }

void Form::setTextColour(ControlId id, SystemColour colour) {
    textColours_.set(id, colour);
    Fl_Widget* widget = widgetOf(id);
    widget->labelcolor(textColourOf(id));
    widget->redraw_label();
    widget->redraw();
}

int Form::selectedIndex(ControlId id) const {
    switch (ui::layoutOf(id).kind) {
        case ControlKind::PickList: return static_cast<const Fl_Choice*>(widgetOf(id))->value();
        case ControlKind::EditableList: {
            const std::string typed = text(id);
            const auto found =
                std::find_if(ports_.begin(), ports_.end(), [&](const ui::ListedPort& port) { return port.name == typed; });
            return found == ports_.end() ? -1 : static_cast<int>(found - ports_.begin());
        }
        default: break;
    }
    for (std::size_t i = 0; i < radioItems_.size(); ++i) {
        if (radioItems_[i]->value() != 0) return static_cast<int>(i);
    }
    return -1;
}

void Form::setSelectedIndex(ControlId id, int index) {
    switch (ui::layoutOf(id).kind) {
        case ControlKind::PickList: {
            auto* choice = static_cast<Fl_Choice*>(widgetOf(id));
            const bool inRange = index >= 0 && static_cast<std::size_t>(index) < ui::layoutOf(id).items.size();
            choice->value(inRange ? index : -1);
            choice->redraw();
            return;
        }
        case ControlKind::EditableList: {
            const bool inRange = index >= 0 && static_cast<std::size_t>(index) < ports_.size();
            setText(id, inRange ? ports_[static_cast<std::size_t>(index)].name : std::string());
            return;
        }
        default: break;
    }
    for (std::size_t i = 0; i < radioItems_.size(); ++i) radioItems_[i]->value(static_cast<int>(i) == index ? 1 : 0);
}

void Form::placeWindow(int left, int top) {
    const ui::Rect client = windowBounds(ControlId::MainForm);
    window_->resize(left, top, client.width, client.height);
}

bool Form::keyPressed() {
    const int key = Fl::event_key();
    const int state = Fl::event_state();
    if (key == FL_Escape) {
        const ui::Modifiers held{(state & FL_SHIFT) != 0, (state & FL_CTRL) != 0, (state & FL_ALT) != 0};
        if (behaviour_ != nullptr) behaviour_->escapePressed(held);
        return true;
    }
    if (key == FL_Tab && (state & (FL_CTRL | FL_ALT)) == 0) {
        moveFocus((state & FL_SHIFT) == 0);
        return true;
    }
    // Arrows walk between push buttons as Tab does, as in a Windows dialog.
    const bool onButton = Fl::focus() != nullptr && idOf(Fl::focus()) &&
                          ui::layoutOf(*idOf(Fl::focus())).kind == ControlKind::Button;
    if (!onButton) return false;
    if (key == FL_Right || key == FL_Down) moveFocus(true);
    else if (key == FL_Left || key == FL_Up) moveFocus(false);
    else return false;
    return true;
}

void Form::backgroundDoubleClicked(ControlId id) {
    if (behaviour_ == nullptr) return;
    // A label is a control of its own, not the panel's background.
    for (const ui::ControlLayout& entry : ui::mainWindowLayout()) {
        if (entry.parent != id || entry.kind != ControlKind::Label) continue;
        const Fl_Widget* label = widgetOf(entry.id);
        if (label->visible() && Fl::event_inside(label)) return;
    }
    behaviour_->doubleClicked(id);
}

void Form::activated(Fl_Widget* widget) {
    const auto id = idOf(widget);
    if (!id || behaviour_ == nullptr) return;
    const ControlKind kind = ui::layoutOf(*id).kind;
    if (kind == ControlKind::Button) behaviour_->clicked(*id);
}

void Form::itemChosen(Fl_Widget* box) {
    const auto id = idOf(box);
    auto* list = static_cast<Fl_Input_Choice*>(box);
    const int index = list->menubutton()->value();
    if (!id || index < 0 || static_cast<std::size_t>(index) >= ports_.size() || behaviour_ == nullptr) return;
    list->value(ports_[static_cast<std::size_t>(index)].name.c_str());
    showWholePath(*list);
    behaviour_->itemChosen(*id);
}

void Form::textEntered(Fl_Widget* box, bool edited) {
    const auto id = idOf(box);
    if (!id || behaviour_ == nullptr) return;
    showWholePath(*static_cast<Fl_Input_Choice*>(box));
    if (edited) behaviour_->textEdited(*id);
    behaviour_->textEntered(*id);
}

void Form::setTicking(bool on) {
    Fl::remove_timeout(tick, this);
    if (on) Fl::add_timeout(kTickSeconds, tick, this);
}

void Form::callSoon() { Fl::add_timeout(0.0, showWaitingMessages, this); }

void Form::showWaitingMessages(void* form) {
    auto* self = static_cast<Form*>(form);
    if (self->behaviour_ != nullptr) self->behaviour_->showWaitingMessages();
}

void Form::tick(void* form) {
    Fl::repeat_timeout(kTickSeconds, tick, form);
    auto* self = static_cast<Form*>(form);
    if (self->behaviour_ != nullptr) self->behaviour_->timerTicked();
}

Fl_Widget* Form::focusTarget(ControlId id) const {
    switch (ui::layoutOf(id).kind) {
        case ControlKind::EditableList: return static_cast<Fl_Input_Choice*>(widgetOf(id))->input();
        case ControlKind::RadioGroup: {
            const int index = selectedIndex(id);
            return index < 0 ? radioItems_.front() : radioItems_[static_cast<std::size_t>(index)];
        }
        default: return widgetOf(id);
    }
}

bool Form::canFocus(ControlId id) const {
    const Fl_Widget* widget = widgetOf(id);
    return widget->visible_r() && widget->active_r();
}

std::optional<ControlId> Form::focusedTabStop() const {
    for (ControlId stop : ui::tabStops()) {
        if (widgetOf(stop)->contains(Fl::focus())) return stop;
    }
    return std::nullopt;
}

void Form::focusOn(std::optional<ControlId> id) {
    if (id) focusTarget(*id)->take_focus();
}

void Form::moveFocus(bool forward) {
    focusOn(ui::nextTabStop(focusedTabStop(), forward, *this));
}

void Form::keepFocusVisible(ControlId leaving, bool hadFocus) {
    if (hadFocus) focusOn(ui::focusAfterLeaving(leaving, *this));
}

}  // namespace tovirel::fltk
