// The application shell's library; its parts live in the files beside this one.
