# sources of the catalogue window are added to theme_app here
