#pragma once
// Routines compiled into the program that a game's script starts by name (the script-hook
// command): each is a pair of a start step, called once with the field, and an optional update
// step, called once per frame while it returns true. A routine is found only in this table, by
// its class name ("LUMO." and the name the script gives); nothing is ever loaded from a file.
// The program registers none; a game or a test registers its own.
#include <functional>
#include <string>
#include <string_view>

namespace Morva::Engine {

class FieldSeam;

class ScriptHooks {
public:
    struct Hook {
        std::function<void(FieldSeam&)> start;
        // Empty: the command does not wait.
        std::function<bool(FieldSeam&)> update;
    };

    // The prefix of every routine's class name.
    static constexpr std::string_view CLASS_PREFIX = "LUMO.";

    // Adds the routine under its class name; false, with nothing changed, when the name is
    // taken, is not CLASS_PREFIX followed by a valid name, or the hook has no start.
    static bool add(const std::string& className, Hook hook);
    static void remove(const std::string& className);
    // The routine of that class name; null when none.
    static const Hook* find(const std::string& className);
    // Letters, digits and underscores, at least one: no path, no dots.
    static bool isValidName(std::string_view name);
    // The class name a script's file name stands for: the prefix and the file name without its
    // extension; empty when what is left is not a valid name.
    static std::string classNameOf(std::string_view fileName);
    // Forgets every routine (the run-state reset).
    static void clear();
};

} // namespace Morva::Engine
