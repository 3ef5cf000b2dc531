# sources of the window services are added here
