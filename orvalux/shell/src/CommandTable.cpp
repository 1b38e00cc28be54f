/*
 * Collects commands and menus from registration objects and answers queries for menus, the toolbar
 * and single ids. A command can arrive as two halves under one id, in either order: an entry with
 * a handler (the feature) and one without (the layout). Add stores the halves side by side in
 * m_slots, and Merge joins them anew at each query. Callers therefore get copies, and a half added
 * later shows up in the next query.
 */
#include "CommandTable.h"

#include <algorithm>
#include <cstdio>

#include "AppGlobals.h"

// The table is built on first use, so a registration object in another source file can call Add
// during static initialisation, whatever the order.
CommandTable& CommandTable::Instance() {
    static CommandTable table;
    return table;
}

void CommandTable::Add(const CommandEntry& entry) {
    auto it = std::find_if(m_slots.begin(), m_slots.end(), [&](const auto& s) { return s.first == entry.id; });
    if (it == m_slots.end()) {
        m_slots.push_back({entry.id, {}});
        it = std::prev(m_slots.end());
    }
    Slot& slot = it->second;
    // The handler alone decides which half an entry is: one without a handler is taken as layout,
    // whatever else it sets.
    const bool feature = bool(entry.handler);
    if (feature && slot.hasFeature)
        std::fprintf(stderr, "Command %d has two handlers; the first one stays.\n", entry.id);
    else if (!feature && slot.hasLayout)
        std::fprintf(stderr, "Command %d has two menu entries; the first one stays.\n", entry.id);
    else if (feature) {
        slot.feature = entry;
        slot.hasFeature = true;
    } else {
        slot.layout = entry;
        slot.hasLayout = true;
    }
}

void CommandTable::AddMenu(const MenuDef& menu) {
    // The first menu registered under a key stays; later ones are dropped without a message.
    for (const MenuDef& m : m_menus)
        if (std::string(m.key) == menu.key) return;
    m_menus.push_back(menu);
}

CommandEntry CommandTable::Merge(const Slot& slot) {
    if (!slot.hasFeature) return slot.layout;
    if (!slot.hasLayout) return slot.feature;
    CommandEntry e = slot.layout;
    const CommandEntry& f = slot.feature;
    // Menu, order and separator move together, since an order counts only within its menu: a
    // feature with order 5 but no menu leaves the layout's order in force.
    if (f.menu) {
        e.menu = f.menu;
        e.order = f.order;
        e.separatorBefore = f.separatorBefore;
    }
    if (f.zh) e.zh = f.zh;
    if (f.en) e.en = f.en;
    if (f.key) e.key = f.key;
    // Place 0 counts as set; a negative place keeps the layout's.
    if (f.toolbar >= 0) e.toolbar = f.toolbar;
    if (f.icon) e.icon = f.icon;
    // Either half can make the command checkable, and neither can undo it.
    e.checkable = e.checkable || f.checkable;
    e.handler = f.handler;
    if (f.update) e.update = f.update;
    if (f.present) e.present = f.present;
    return e;
}

bool CommandTable::Find(int id, CommandEntry* out) const {
    for (const auto& s : m_slots)
        if (s.first == id) {
            if (out) *out = Merge(s.second);
            return true;
        }
    return false;
}

std::vector<int> CommandTable::Ids() const {
    std::vector<int> ids;
    for (const auto& s : m_slots) ids.push_back(s.first);
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<CommandEntry> CommandTable::MenuCommands(const std::string& menu) const {
    std::vector<CommandEntry> out;
    for (const auto& s : m_slots) {
        CommandEntry e = Merge(s.second);
        if (e.menu && menu == e.menu) out.push_back(std::move(e));
    }
    // Commands with equal order keep the order in which their ids were first registered.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
    return out;
}

std::vector<MenuDef> CommandTable::Menus() const {
    std::vector<MenuDef> out = m_menus;
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
    return out;
}

std::vector<CommandEntry> CommandTable::ToolbarCommands() const {
    std::vector<CommandEntry> out;
    for (const auto& s : m_slots) {
        CommandEntry e = Merge(s.second);
        if (e.toolbar >= 0) out.push_back(std::move(e));
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.toolbar < b.toolbar; });
    return out;
}

CommandRegistration::CommandRegistration(std::initializer_list<CommandEntry> entries) {
    for (const CommandEntry& e : entries) CommandTable::Instance().Add(e);
}

MenuRegistration::MenuRegistration(std::initializer_list<MenuDef> menus) {
    for (const MenuDef& m : menus) CommandTable::Instance().AddMenu(m);
}

void EnabledWhenIdle(CMainFrame&, CommandUi& ui) { ui.enabled = g_bTesting == 0; }
