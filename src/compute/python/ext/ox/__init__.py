# Helpers for the scripts the program runs in this folder.
