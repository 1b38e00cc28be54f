#pragma once
// The main window's commands: one table, keyed by the command id, from which
// the frame builds its menus, tool bar and keys and to which it sends every
// command (menu, tool bar, key, or a command sent by code such as the external
// test box's single test). Each feature adds its own commands from its own
// source file with a static CommandRegistration; nothing else is edited.
//
//   static const CommandRegistration kCalibration({
//       {.id = 32785, .handler = OnSpectralCal, .update = EnabledWhenIdle},
//   });
//
// The layout of the menus (every command the program's menus carry, with its
// place, texts in both languages and key) is registered the same way, by
// CommandLayout.cpp, as entries without a handler. A feature's entry for the
// same id adds its handler and rules and may override any field of the layout
// (its fields win whatever order the registrations run in). A command that
// has no handler yet tells the operator that its page is not available.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class CMainFrame;

// The state of a command's menu entry and tool button, filled by its update rule.
struct CommandUi {
    bool enabled = true;
    bool checked = false;
    std::string text;  // empty: the entry keeps its text (UTF-8, already in the interface language)
};

struct CommandEntry {
    int id = 0;
    // Place: the key of its menu ("file", "test", "calib", "setup", "tools",
    // "view", "help") or null for a command without a menu entry; the order
    // within the menu; a separator line above it.
    const char* menu = nullptr;
    int order = 0;
    bool separatorBefore = false;
    // Menu texts (Chinese, English), with '&' before the mnemonic.
    const char* zh = nullptr;
    const char* en = nullptr;
    // Key, in the portable text of a key sequence ("F3", "Ctrl+N", "Del").
    const char* key = nullptr;
    // Place on the tool bar (-1: none; a gap of more than ten places to the
    // button before starts a new group) and its picture's name.
    int toolbar = -1;
    const char* icon = nullptr;
    bool checkable = false;
    // Runs the command on the user-interface thread.
    std::function<void(CMainFrame&)> handler = {};
    // Sets enabled, checked and text each time a menu opens and while the tool
    // bar idles; without one the command is enabled.
    std::function<void(CMainFrame&, CommandUi&)> update = {};
    // Decided once, when the frame builds its menu (after the option files are
    // read): false leaves the command out of the menu, the tool bar and the keys.
    std::function<bool(CMainFrame&)> present = {};
};

// A top-level menu of the menu bar.
struct MenuDef {
    const char* key;
    int order;
    const char* zh;
    const char* en;
};

class CommandTable {
public:
    static CommandTable& Instance();

    // A feature's command (with a handler) or a layout entry (without one).
    void Add(const CommandEntry& entry);
    void AddMenu(const MenuDef& menu);

    // The command as the frame uses it: the feature's fields over the layout's.
    // False when neither knows the id.
    bool Find(int id, CommandEntry* out) const;
    std::vector<int> Ids() const;  // every known id, ascending
    // The commands of one menu, by order.
    std::vector<CommandEntry> MenuCommands(const std::string& menu) const;
    std::vector<MenuDef> Menus() const;  // by order
    // The tool bar's commands, by place.
    std::vector<CommandEntry> ToolbarCommands() const;

private:
    struct Slot {
        CommandEntry layout;
        CommandEntry feature;
        bool hasLayout = false, hasFeature = false;
    };
    static CommandEntry Merge(const Slot& slot);
    std::vector<std::pair<int, Slot>> m_slots;
    std::vector<MenuDef> m_menus;
};

// Registers its entries when the program starts (as a static object).
struct CommandRegistration {
    CommandRegistration(std::initializer_list<CommandEntry> entries);
};
struct MenuRegistration {
    MenuRegistration(std::initializer_list<MenuDef> menus);
};

// Update rules that many commands share.
void EnabledWhenIdle(CMainFrame&, CommandUi& ui);  // no measurement runs
