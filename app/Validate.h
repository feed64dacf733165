#pragma once
namespace game {
/// `rooftop validate`: proves the course pieces of the content (runs, names, end markers, spawn
/// coverage) and draws a map of each.
int runValidate(int argc, char** argv);
}
