/* Linked into every program of the sanitizer build: libraries stay loaded until the process ends.
 *
 * The leak check runs after the exit handlers, and by then SDL's end (SDL_Quit) has unloaded
 * libGL, Mesa's driver and libdbus. Their allocations that are kept for the process's life are
 * then reported from an unknown module, which no suppression can name (tests/sanitizers/lsan.supp
 * names the libraries). Nothing of this project unloads a library it uses later, so no fault of
 * ours can hide behind this. */
int dlclose(void* handle)
{
    (void)handle;
    return 0;
}
