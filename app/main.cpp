#include "app/app.hpp"

int main(int argc, char** argv) { return pf::app::Main(argc, argv); }
