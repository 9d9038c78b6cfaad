// The entry: the program with its build-time configuration.

#include "app/programm.hpp"

int main() { tandrel::programm_laufen(tandrel::Konfiguration::aus_build()); }
