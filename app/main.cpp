#include "app/app.hpp"

#ifdef __EMSCRIPTEN__
#include "engine/platform/web.hpp"

int main(int argc, char** argv) {
  int code = pf::app::Main(argc, argv);
  pf::web::MainReturned(code);  // in a page the game's frames go on after this
  return code;
}
#else
int main(int argc, char** argv) { return pf::app::Main(argc, argv); }
#endif
